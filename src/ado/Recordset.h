// A fully read, client-side static rowset with its fields, filter and sort; also a late-bound object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ado/FieldType.h"
#include "com/Dispatch.h"

namespace ado {

class Connection;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

enum ObjectStateEnum : int32_t { adStateClosed = 0, adStateOpen = 1 };

// A column of a rowset: its name as the query gave it and its field type.
struct Column {
    std::string name;
    DataTypeEnum type = adEmpty;
};

using Row = std::vector<vb::Variant>;

// Rows held flat: every value of the first row, then every value of the next, each row as wide as the
// columns. One buffer for a whole rowset rather than one per row.
struct Cells {
    std::vector<Column> columns;
    std::vector<vb::Variant> values;
    size_t rows = 0;

    // Empty cells for `columns` whose buffer is one a closed rowset left (of this thread): reading rows into
    // memory that is in use already spares the system the work of handing out fresh pages on every read.
    static Cells Reusing(std::vector<Column> columns);
};

namespace detail {
struct RowSet;
}

// One column seen at the current record. Stays usable after its recordset is released (it shares the rows);
// reading a value of a closed recordset or outside the records raises the layer's errors.
class Field final : public com::Dispatch {
public:
    Field(std::shared_ptr<detail::RowSet> rows, size_t index);

    const std::string& Name() const;
    DataTypeEnum Type() const;
    vb::Variant Value() const;

    std::string ClassName() const override { return "Field"; }
    vb::Variant Get(std::string_view name, com::Args& args) override;
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override;
    void PutRef(std::string_view name, com::Args& args, const vb::Variant& value) override;
    vb::Variant CallById(int dispId, com::Args& args) override;

private:
    // The late-bound members are declared on the first late-bound call: most fields are only read directly.
    void Declare();

    std::shared_ptr<detail::RowSet> rows_;
    size_t index_;
    bool declared_ = false;
};

class Fields final : public com::Dispatch {
public:
    explicit Fields(std::shared_ptr<detail::RowSet> rows);

    int32_t Count() const;
    // By position from 0, or by name without regard to case (the first of equal names); error 3265 otherwise.
    Field& Item(size_t index) const;
    Field& Item(std::string_view name) const;
    Field& operator[](int index) const { return Item(static_cast<size_t>(index)); }
    Field& operator[](std::string_view name) const { return Item(name); }
    Field& operator[](const char* name) const { return Item(std::string_view(name)); }
    std::shared_ptr<Field> ItemPtr(const vb::Variant& index) const;

    std::string ClassName() const override { return "Fields"; }
    vb::Variant Get(std::string_view name, com::Args& args) override;
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override;
    void PutRef(std::string_view name, com::Args& args, const vb::Variant& value) override;
    vb::Variant CallById(int dispId, com::Args& args) override;

private:
    friend class Recordset;
    void Rebuild();
    void Declare();
    // The field object of a column, made when first asked for.
    const std::shared_ptr<Field>& At(size_t index) const;

    std::shared_ptr<detail::RowSet> rows_;
    mutable std::vector<std::shared_ptr<Field>> items_;
    bool declared_ = false;
};

class Recordset final : public com::Dispatch {
public:
    Recordset();  // closed
    ~Recordset() override;

    // An open recordset over rows made in memory (a component's own results, test doubles).
    static RecordsetPtr FromRows(std::vector<Column> columns, std::vector<Row> rows, std::string source = {});
    // The same over rows already held flat (what a database read gives); the values are taken over, not
    // copied. `cells.values` holds `cells.rows` times as many values as there are columns.
    static RecordsetPtr FromCells(Cells cells, std::string source = {});

    // Rows that come before the present ones (after them with `after`), every one of them holding `value`
    // in `column`, read by `read` only when first needed: a filter that rules that value out (a report's
    // total row asked for alone) never reads them. The reader should give rows as of now, so it is best used
    // only by the code that made the present rows, on the same connection.
    void DeferRows(std::string_view column, vb::Variant value, std::function<RecordsetPtr()> read,
                   bool after = false);
    // Hands the columns and rows over (moved, not copied) and closes the recordset.
    Cells Release();

    // Runs `source` on the connection and holds its first rowset (error 3705 when already open).
    void Open(std::string_view source, Connection& connection);
    void Close();
    ObjectStateEnum State() const;

    ado::Fields& Fields() const;

    // "EOF" and "BOF" to late-bound callers (the C library claims the upper-case name as a macro).
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    void MovePrevious();
    // The number of records the filter lets through.
    int32_t RecordCount() const;
    // 1-based position of the current record; -3 at EOF, -2 at BOF (the library's adPosEOF, adPosBOF).
    int32_t AbsolutePosition() const;

    // Criteria "col=value", "col<>value" (also <, >, <=, >=) joined by "and"; values are quoted texts
    // ('...' with doubled quotes), #dates#, numbers or Null. Setting moves to the first visible record;
    // an empty text removes the filter. A malformed text raises 3001 and an unknown column 3265.
    const std::string& Filter() const;
    void Filter(std::string_view criteria);
    // Keys "col [ASC|DESC]" separated by commas; an empty text restores the rowset's own order.
    const std::string& Sort() const;
    void Sort(std::string_view keys);
    const std::string& Source() const;
    void Source(std::string text);

    std::string ClassName() const override { return "Recordset"; }
    vb::Variant Get(std::string_view name, com::Args& args) override;
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override;
    void PutRef(std::string_view name, com::Args& args, const vb::Variant& value) override;
    vb::Variant CallById(int dispId, com::Args& args) override;

private:
    friend class Connection;
    void Load(Cells cells, std::string source);
    void RequireOpen() const;
    // The late-bound members, declared on the first late-bound call: a batch makes a recordset for every
    // statement, and most are only read directly or not at all.
    void DeclareMembers();

    std::shared_ptr<detail::RowSet> rows_;
    std::shared_ptr<ado::Fields> fields_;
    bool declared_ = false;
};

// The recordset inside a Variant, or null when it holds none (Nothing, another object, not an object).
RecordsetPtr AsRecordset(const vb::Variant& v);

}  // namespace ado

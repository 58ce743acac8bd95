// Rows of a demo account set on their way to a database: the tables the generator fills and their columns, a
// batch of rows in the order they were made, the sink that stores batches, and the writer the generator
// fills. Generation knows only these; each database engine brings its own sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace demodata {

enum class Table : std::uint8_t {
    SystemProfile,
    PeriodDate,
    Currency,
    UnitGroup,
    MeasureUnit,
    ItemGroup,
    Department,
    Employee,
    Stock,
    StockPlace,
    AuxItem,
    Account,
    SettleType,
    SaleStyle,
    Report,
    Favourite,
    User,
    Customer,
    Supplier,
    PurchasePrice,
    SalePrice,
    Material,
    Inventory,
    VirtualInventory,
    PurchaseOrder,
    PurchaseOrderEntry,
    SalesOrder,
    SalesOrderEntry,
    PurchaseInvoice,
    PurchaseInvoiceEntry,
    SalesInvoice,
    SalesInvoiceEntry,
    StockBill,
    StockBillEntry,
    RpBill,
    RpContact,
};
inline constexpr std::size_t kTableCount = static_cast<std::size_t>(Table::RpContact) + 1;

struct TableDef {
    const char* name;
    std::span<const char* const> columns;  // every row gives a value for each, in this order
};
const TableDef& Describe(Table table);

// Rows of any tables, in the order they were added: a sink keeps that order within each table, so a set made
// twice gets the same row order (and, in SQLite, the same rowids).
class RowBatch {
public:
    struct Cell {
        enum class Kind : std::uint8_t { Null, Int, Real, Text };
        struct TextRef {
            std::uint32_t offset, size;
        };
        Kind kind = Kind::Null;
        union {
            std::int64_t i = 0;
            double r;
            TextRef text;
        };
        static Cell Integer(std::int64_t v) {
            Cell c;
            c.kind = Kind::Int;
            c.i = v;
            return c;
        }
        static Cell Double(double v) {
            Cell c;
            c.kind = Kind::Real;
            c.r = v;
            return c;
        }
    };

    // The values of one row, in the table's column order. The overloads follow the C++ type of the value, as
    // a bound statement parameter does: whole numbers are integers, double is real, text is text.
    class Builder {
    public:
        Builder& Put(std::int64_t v) { return Add(Cell::Integer(v)); }
        Builder& Put(int v) { return Put(static_cast<std::int64_t>(v)); }
        Builder& Put(double v) { return Add(Cell::Double(v)); }
        Builder& Put(std::string_view v);
        Builder& Put(const char* v) { return Put(std::string_view(v)); }
        Builder& Put(const std::string& v) { return Put(std::string_view(v)); }
        Builder& Null() { return Add(Cell{}); }

    private:
        friend class RowBatch;
        explicit Builder(RowBatch& batch) : batch_(&batch) {}
        Builder& Add(Cell cell) {
            batch_->cells_.push_back(cell);
            return *this;
        }
        RowBatch* batch_;
    };

    // Starts a row; the previous one must be complete.
    Builder Add(Table table);
    // Copies every row of another batch after these.
    void Append(const RowBatch& other);
    // Copies one row of another batch after these.
    void AppendRow(const RowBatch& other, std::size_t row);
    // Throws std::logic_error when the last row lacks values or has too many.
    void CheckLast() const;
    // Empties the batch and keeps its memory for the next rows.
    void Clear();

    std::size_t Rows() const { return tables_.size(); }
    std::size_t CellCount() const { return cells_.size(); }
    bool Empty() const { return tables_.empty(); }
    Table TableOf(std::size_t row) const { return tables_[row]; }
    std::span<const Cell> CellsOf(std::size_t row) const {
        const std::size_t end = row + 1 < starts_.size() ? starts_[row + 1] : cells_.size();
        return {cells_.data() + starts_[row], end - starts_[row]};
    }
    std::string_view Text(const Cell& cell) const {
        return {text_.data() + cell.text.offset, cell.text.size};
    }
    // The row's last value, for a state that is known only when the row's document is complete.
    Cell& LastOf(std::size_t row) {
        return cells_[(row + 1 < starts_.size() ? starts_[row + 1] : cells_.size()) - 1];
    }

private:
    std::vector<Table> tables_;
    std::vector<std::uint32_t> starts_;
    std::vector<Cell> cells_;
    std::string text_;
};

// Where the rows go: one database being written. Rows arrive in batches, in order; Finish comes after the
// last batch and builds what the engine keeps beside the rows (indexes, summaries, statistics) and commits.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Stores the rows, or takes them to store later; either way `rows` is left empty, ready for more.
    virtual void Write(RowBatch& rows) = 0;
    virtual void Finish() = 0;
};

// What the generator writes into: gathers rows into batches of a useful size and hands each full one to the
// sink.
class RowWriter {
public:
    explicit RowWriter(RowSink& sink, std::size_t cellsPerBatch = std::size_t{1} << 16)
        : sink_(sink), limit_(cellsPerBatch) {}
    RowBatch::Builder Row(Table table) {
        if (batch_.CellCount() >= limit_) Flush();
        return batch_.Add(table);
    }
    void Append(const RowBatch& rows) {
        if (batch_.CellCount() >= limit_) Flush();
        batch_.Append(rows);
    }
    // Hands what is gathered to the sink.
    void Flush();

private:
    RowSink& sink_;
    std::size_t limit_;
    RowBatch batch_;
};

}  // namespace demodata

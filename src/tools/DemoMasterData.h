// The fixed master data of the demo company: units, materials, warehouses, people, accounts, reports.
#pragma once

#include <span>

namespace demodata {

struct CurrencyDef {
    int id;
    const char* number;
    const char* name;
    double rate;  // base currency per unit
};

struct UnitGroupDef {
    int id;
    const char* number;
    const char* name;
};

struct UnitDef {
    int id;
    const char* number;
    const char* name;
    int group;
    int coefficient;
};

struct ItemGroupDef {
    int id;
    const char* number;
    const char* name;
};

struct MaterialDef {
    const char* number;
    const char* name;
    const char* model;
    int group;
    int unit;           // base unit
    int storeUnit;      // its coefficient is the pack that purchases are rounded to
    int orderCents;     // usual purchase price
    int saleCents;      // list sales price
    int lot;            // a usual purchase quantity
    int shelfLifeDays;  // > 0: kept in batches with a production date
    bool deleted;
};

struct DepartmentDef {
    int id;
    const char* number;
    const char* name;
    int manager;
};

struct EmployeeDef {
    int id;
    const char* number;
    const char* name;
    int department;
    const char* gender;
    const char* duty;
};

struct UserDef {
    int id;
    const char* name;
    const char* description;
    int employee;
    bool admin;
};

struct StockDef {
    int id;
    const char* number;
    const char* name;
    int type;  // 500 ordinary, 503 virtual
    bool places;
    int manager;
};

struct PlaceDef {
    int id;
    const char* number;
    const char* name;
    int stock;
};

struct AuxDef {
    int id;
    const char* number;
    const char* name;
    int material;  // index into Materials() + 1, i.e. the material's id
};

struct AccountDef {
    int id;
    const char* number;
    const char* name;
    int parent;
    int group;
    int dc;
    bool cash;
    bool bank;
};

struct NamedDef {
    int id;
    const char* number;
    const char* name;
};

struct ReportDef {
    int id;
    const char* name;
    const char* nameEn;
    const char* system;
    int type;
    const char* visible;
    int funcId;
    const char* className;
    const char* subsystem;
    const char* param;
    int funcType;
};

struct FavouriteDef {
    int id;
    int user;
    const char* menu;
    const char* caption;
    const char* funcId;
    const char* className;
    const char* subsystem;
    const char* param;
    int funcType;
};

std::span<const CurrencyDef> Currencies();
std::span<const UnitGroupDef> UnitGroups();
std::span<const UnitDef> Units();
std::span<const ItemGroupDef> ItemGroups();
std::span<const MaterialDef> Materials();
std::span<const DepartmentDef> Departments();
std::span<const EmployeeDef> Employees();
std::span<const UserDef> Users();
std::span<const StockDef> Stocks();
std::span<const PlaceDef> Places();
std::span<const AuxDef> AuxItems();
std::span<const AccountDef> Accounts();
std::span<const NamedDef> SettleTypes();
std::span<const NamedDef> SaleStyles();
std::span<const ReportDef> Reports();
std::span<const FavouriteDef> Favourites();

// Employees who take the given role in documents.
std::span<const int> Salesmen();
std::span<const int> Buyers();
std::span<const int> Storekeepers();

// Where a material of a group is normally kept: warehouse and place (0 = none).
struct Location {
    int stock;
    int place;
};
Location DefaultLocation(int group);

// Name parts the company and partner names are composed from.
std::span<const char* const> Cities();
std::span<const char* const> NameCores();
std::span<const char* const> CustomerTrades();
std::span<const char* const> SupplierTrades();
std::span<const char* const> Surnames();
std::span<const char* const> GivenNames();
std::span<const char* const> Streets();

// Ids used by the generator's rules.
inline constexpr int kBaseCurrency = 1;
inline constexpr int kUsd = 2;
inline constexpr int kHkd = 3;
inline constexpr int kSampleStock = 6;
inline constexpr int kEastStock = 2;
inline constexpr int kWestStock = 3;
inline constexpr int kAdminUser = 1;
inline constexpr int kFinanceUser = 2;
inline constexpr int kSalesUser = 3;
inline constexpr int kPurchaseUser = 4;
inline constexpr int kWarehouseUser = 5;
inline constexpr int kFinanceDept = 2;
inline constexpr int kWarehouseDept = 6;
inline constexpr int kCashAccount = 1;
inline constexpr int kBankAccounts[] = {3, 4};
inline constexpr int kForeignBankAccount = 5;

}  // namespace demodata

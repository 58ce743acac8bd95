-- Tables of one account set (SQLite): settings, report catalogue, master data, orders, stock, invoices, ledger.
--
-- Conventions kept throughout, because the data layer and the console rely on them:
--  * Ids are whole numbers handed out by whoever writes the rows (no automatic ids), so that a generated
--    account set is the same for the same seed.
--  * Numbers, names, bill numbers and setting keys compare without regard to letter case (COLLATE NOCASE).
--  * Dates are stored as text 'YYYY-MM-DD' (or 'YYYY-MM-DD hh:mm:ss') in columns declared date, datetime or
--    smalldatetime, which the data layer hands out as dates.
--  * Quantities are decimal(28,10) in the material's base unit, always positive; the document kind says the
--    direction. Amounts are money (two decimals). "For" amounts are in the document's currency, the others
--    in the base currency (RMB).
--  * Deleted master data stays with FDeleted = 1; documents are never deleted.
--
-- The account set's own settings are rows of t_SystemProfile (category, key):
--   General  CompanyName, CompanyType, AcctNumber, AcctName, BaseCurrencyID, Address, Phone, TaxNumber
--   GL       AccountType, StartYear, StartPeriod, CurrentYear, CurrentPeriod, OpeningCash (money in the bank
--            the day before the books start; the documents move it from there)
--   IC       StartYear, StartPeriod, CurrentYear, CurrentPeriod
--   ARAP     StartYear, StartPeriod, Initialized (1 = opening balances entered), Closed (1 = opening closed)

------------------------------------------------------------------------------------------------------------
-- Settings and catalogues read by the console
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_SystemProfile (
    FCategory    nvarchar(30)  NOT NULL COLLATE NOCASE,
    FKey         nvarchar(100) NOT NULL COLLATE NOCASE,
    FValue       nvarchar(255) NULL,
    FDescription nvarchar(255) NOT NULL DEFAULT '',
    PRIMARY KEY (FCategory, FKey)
);

-- FCurrencyID 0 is the "all currencies in base currency" pseudo currency that reports accept as a filter.
CREATE TABLE t_Currency (
    FCurrencyID   int           NOT NULL PRIMARY KEY,
    FNumber       nvarchar(10)  NOT NULL COLLATE NOCASE UNIQUE,
    FName         nvarchar(40)  NOT NULL,
    FExchangeRate decimal(18,6) NOT NULL DEFAULT 1,
    FScale        smallint      NOT NULL DEFAULT 2,
    FIsBase       smallint      NOT NULL DEFAULT 0,
    FDeleted      smallint      NOT NULL DEFAULT 0
);

-- Accounting periods of every year the books cover.
CREATE TABLE t_PeriodDate (
    FYear      smallint NOT NULL,
    FPeriod    smallint NOT NULL,
    FStartDate datetime NOT NULL,
    FEndDate   datetime NOT NULL,
    PRIMARY KEY (FYear, FPeriod)
);

-- The suite's report catalogue. The first sixteen columns are copied by the console into its own list table;
-- the rest tell a catalogue reader how to open the report (component ProgID, function id, subsystem, params).
CREATE TABLE t_Rpt_Content (
    FRptID         int           NOT NULL DEFAULT -1 PRIMARY KEY,
    FRptName       nvarchar(600) NOT NULL COLLATE NOCASE,
    FRptName_Cht   nvarchar(600) NOT NULL DEFAULT '',
    FRptName_EN    nvarchar(600) NOT NULL DEFAULT '',
    FSysName       nvarchar(100) NOT NULL,
    FYear          smallint      NULL,
    FPeriod        smallint      NULL,
    FOwner         smallint      NOT NULL,
    FRptType       smallint      NOT NULL,
    FRptData       image         NULL,
    FPrinterBuf    image         NULL,
    FLastOperator  smallint      NULL,
    FLastDate      smalldatetime NULL,
    F500           smallint      NOT NULL DEFAULT 0,
    F1001          smallint      NOT NULL DEFAULT 0,
    FVisibleInList char(1)       NULL DEFAULT '1',
    FDetailFuncID  int           NOT NULL DEFAULT 0,
    FClassName     nvarchar(255) NOT NULL DEFAULT '' COLLATE NOCASE,
    FSubFuncID     nvarchar(20)  NOT NULL DEFAULT '',
    FClassParam    nvarchar(255) NOT NULL DEFAULT '',
    FFuncType      smallint      NOT NULL DEFAULT 1,   -- 1 = opens as a report, 0 = opens a document list
    FIndex         int           NOT NULL DEFAULT 0    -- order within the catalogue
);

-- Favourites of each user; FMenuName is the menu band the entry belongs to.
CREATE TABLE t_UserMenuStore (
    FInnerID     int           NOT NULL PRIMARY KEY,
    FUserID      int           NOT NULL,
    FMenuName    nvarchar(50)  NOT NULL COLLATE NOCASE,
    FCaption     nvarchar(100) NOT NULL,
    FFuncID      nvarchar(20)  NOT NULL,
    FClassName   nvarchar(255) NOT NULL,
    FSubSystemID nvarchar(20)  NOT NULL DEFAULT '',
    FOtherParam  nvarchar(255) NOT NULL DEFAULT '',
    FFuncName    nvarchar(100) NOT NULL,
    FFuncType    smallint      NOT NULL DEFAULT 0,
    FIndex       int           NOT NULL DEFAULT 0,
    FClickCount  int           NOT NULL DEFAULT 0
);
CREATE INDEX ix_UserMenuStore_User ON t_UserMenuStore (FUserID, FMenuName, FIndex);

-- Users of the account set. Passwords are kept only as hashes: an encoded Argon2id hash in FPwdHash (salt and
-- cost inside it; FPwdSalt empty, FPwdIterations 0), or, on sets written before, a PBKDF2-HMAC-SHA256 hash
-- in hex with its salt and rounds, replaced at the user's next good login.
CREATE TABLE t_User (
    FUserID        int          NOT NULL PRIMARY KEY,
    FName          nvarchar(50) NOT NULL COLLATE NOCASE UNIQUE,
    FDescription   nvarchar(100) NOT NULL DEFAULT '',
    FEmpID         int          NOT NULL DEFAULT 0,
    FIsAdmin       smallint     NOT NULL DEFAULT 0,
    FForbidden     smallint     NOT NULL DEFAULT 0,
    FPwdSalt       varchar(64)  NOT NULL,
    FPwdIterations int          NOT NULL,
    FPwdHash       varchar(128) NOT NULL,
    FCreateDate    datetime     NOT NULL
);

------------------------------------------------------------------------------------------------------------
-- Master data
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_Department (
    FItemID    int          NOT NULL PRIMARY KEY,
    FNumber    nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName      nvarchar(80) NOT NULL COLLATE NOCASE,
    FManagerID int          NOT NULL DEFAULT 0,
    FPhone     nvarchar(40) NOT NULL DEFAULT '',
    FDeleted   smallint     NOT NULL DEFAULT 0
);

CREATE TABLE t_Emp (
    FItemID       int          NOT NULL PRIMARY KEY,
    FNumber       nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName         nvarchar(40) NOT NULL COLLATE NOCASE,
    FDepartmentID int          NOT NULL DEFAULT 0,
    FGender       nvarchar(2)  NOT NULL DEFAULT '',
    FDuty         nvarchar(40) NOT NULL DEFAULT '',
    FPhone        nvarchar(40) NOT NULL DEFAULT '',
    FDeleted      smallint     NOT NULL DEFAULT 0
);

CREATE TABLE t_Customer (
    FItemID       int           NOT NULL PRIMARY KEY,
    FNumber       nvarchar(30)  NOT NULL COLLATE NOCASE UNIQUE,
    FName         nvarchar(120) NOT NULL COLLATE NOCASE,
    FShortName    nvarchar(40)  NOT NULL DEFAULT '',
    FRegion       nvarchar(40)  NOT NULL DEFAULT '',
    FAddress      nvarchar(200) NOT NULL DEFAULT '',
    FContact      nvarchar(40)  NOT NULL DEFAULT '',
    FPhone        nvarchar(40)  NOT NULL DEFAULT '',
    FCurrencyID   int           NOT NULL DEFAULT 1,
    FDepartmentID int           NOT NULL DEFAULT 0,
    FEmpID        int           NOT NULL DEFAULT 0,   -- salesman in charge
    FCreditLimit  money         NOT NULL DEFAULT 0,
    FDeleted      smallint      NOT NULL DEFAULT 0
);

CREATE TABLE t_Supplier (
    FItemID       int           NOT NULL PRIMARY KEY,
    FNumber       nvarchar(30)  NOT NULL COLLATE NOCASE UNIQUE,
    FName         nvarchar(120) NOT NULL COLLATE NOCASE,
    FShortName    nvarchar(40)  NOT NULL DEFAULT '',
    FRegion       nvarchar(40)  NOT NULL DEFAULT '',
    FAddress      nvarchar(200) NOT NULL DEFAULT '',
    FContact      nvarchar(40)  NOT NULL DEFAULT '',
    FPhone        nvarchar(40)  NOT NULL DEFAULT '',
    FCurrencyID   int           NOT NULL DEFAULT 1,
    FDepartmentID int           NOT NULL DEFAULT 0,
    FEmpID        int           NOT NULL DEFAULT 0,   -- buyer in charge
    FDeleted      smallint      NOT NULL DEFAULT 0
);

CREATE TABLE t_UnitGroup (
    FUnitGroupID int          NOT NULL PRIMARY KEY,
    FNumber      nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName        nvarchar(40) NOT NULL
);

-- FCoefficient converts the unit into its group's base unit (base quantity = quantity * FCoefficient).
CREATE TABLE t_MeasureUnit (
    FMeasureUnitID int            NOT NULL PRIMARY KEY,
    FNumber        nvarchar(30)   NOT NULL COLLATE NOCASE UNIQUE,
    FName          nvarchar(40)   NOT NULL,
    FUnitGroupID   int            NOT NULL DEFAULT 0,
    FCoefficient   decimal(28,10) NOT NULL DEFAULT 1,
    FStandard      smallint       NOT NULL DEFAULT 0,   -- 1 = the group's base unit
    FDeleted       smallint       NOT NULL DEFAULT 0
);

CREATE TABLE t_ICItemGroup (
    FItemID int          NOT NULL PRIMARY KEY,
    FNumber nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName   nvarchar(80) NOT NULL
);

-- Materials. FHighLimit and FLowLimit bound the wanted stock (over it: overstock, under it: shortage);
-- FSecInv is the safety stock. Shelf-life materials (FISKFPeriod 1) keep FKFPeriod days from production.
CREATE TABLE t_ICItem (
    FItemID         int            NOT NULL PRIMARY KEY,
    FNumber         nvarchar(80)   NOT NULL COLLATE NOCASE UNIQUE,
    FName           nvarchar(120)  NOT NULL COLLATE NOCASE,
    FModel          nvarchar(120)  NOT NULL DEFAULT '',
    FGroupID        int            NOT NULL DEFAULT 0,
    FUnitGroupID    int            NOT NULL DEFAULT 0,
    FUnitID         int            NOT NULL DEFAULT 0,   -- base unit
    FStoreUnitID    int            NOT NULL DEFAULT 0,   -- unit used in the warehouse
    FSecUnitID      int            NOT NULL DEFAULT 0,
    FSecCoefficient decimal(28,10) NOT NULL DEFAULT 0,
    FQtyDecimal     smallint       NOT NULL DEFAULT 0,
    FPriceDecimal   smallint       NOT NULL DEFAULT 2,
    FBatchManager   smallint       NOT NULL DEFAULT 0,
    FISKFPeriod     smallint       NOT NULL DEFAULT 0,
    FKFPeriod       int            NOT NULL DEFAULT 0,
    FOrderPrice     money          NOT NULL DEFAULT 0,   -- usual purchase price, excluding tax
    FSalePrice      money          NOT NULL DEFAULT 0,   -- list sales price, excluding tax
    FTaxRate        decimal(6,2)   NOT NULL DEFAULT 13,
    FHighLimit      decimal(28,10) NOT NULL DEFAULT 0,
    FLowLimit       decimal(28,10) NOT NULL DEFAULT 0,
    FSecInv         decimal(28,10) NOT NULL DEFAULT 0,
    FDefaultStockID int            NOT NULL DEFAULT 0,
    FSupplierID     int            NOT NULL DEFAULT 0,   -- preferred supplier
    FDeleted        smallint       NOT NULL DEFAULT 0
);

-- Warehouses. FTypeID 500 ordinary (balances in ICInventory); 503 virtual, e.g. samples held at a
-- showroom (balances in POInventory).
CREATE TABLE t_Stock (
    FItemID    int           NOT NULL PRIMARY KEY,
    FNumber    nvarchar(30)  NOT NULL COLLATE NOCASE UNIQUE,
    FName      nvarchar(80)  NOT NULL COLLATE NOCASE,
    FTypeID    int           NOT NULL DEFAULT 500,
    FHasPlaces smallint      NOT NULL DEFAULT 0,
    FManagerID int           NOT NULL DEFAULT 0,
    FAddress   nvarchar(200) NOT NULL DEFAULT '',
    FDeleted   smallint      NOT NULL DEFAULT 0
);

CREATE TABLE t_StockPlace (
    FSPID    int          NOT NULL PRIMARY KEY,
    FNumber  nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName    nvarchar(80) NOT NULL,
    FStockID int          NOT NULL DEFAULT 0,
    FDeleted smallint     NOT NULL DEFAULT 0
);

-- Auxiliary properties that split one material's stock (a paper weight, a colour).
CREATE TABLE t_AuxItem (
    FItemID   int          NOT NULL PRIMARY KEY,
    FNumber   nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName     nvarchar(80) NOT NULL,
    FMaterialID int        NOT NULL DEFAULT 0,
    FDeleted  smallint     NOT NULL DEFAULT 0
);

CREATE TABLE t_Account (
    FAccountID int           NOT NULL PRIMARY KEY,
    FNumber    nvarchar(40)  NOT NULL COLLATE NOCASE UNIQUE,
    FName      nvarchar(80)  NOT NULL,
    FFullName  nvarchar(255) NOT NULL DEFAULT '',
    FLevel     smallint      NOT NULL DEFAULT 1,
    FParentID  int           NOT NULL DEFAULT 0,
    FDetail    smallint      NOT NULL DEFAULT 1,     -- 1 = leaf account
    FGroupID   smallint      NOT NULL,               -- 1 assets, 2 liabilities, 4 equity, 5 cost, 6 profit and loss
    FDC        smallint      NOT NULL DEFAULT 1,     -- 1 debit, -1 credit balance
    FIsCash    smallint      NOT NULL DEFAULT 0,
    FIsBank    smallint      NOT NULL DEFAULT 0,
    FDeleted   smallint      NOT NULL DEFAULT 0
);

CREATE TABLE t_SettleType (
    FItemID int          NOT NULL PRIMARY KEY,
    FNumber nvarchar(30) NOT NULL COLLATE NOCASE UNIQUE,
    FName   nvarchar(40) NOT NULL
);

CREATE TABLE t_SaleStyle (
    FID   int          NOT NULL PRIMARY KEY,
    FName nvarchar(40) NOT NULL
);

CREATE TABLE t_PurchasePrice (
    FID         int      NOT NULL PRIMARY KEY,
    FSupplyID   int      NOT NULL,
    FItemID     int      NOT NULL,
    FCurrencyID int      NOT NULL DEFAULT 1,
    FPrice      money    NOT NULL,                    -- excluding tax, in FCurrencyID
    FLeadDays   int      NOT NULL DEFAULT 0,
    FBeginDate  date     NOT NULL,
    FEndDate    date     NOT NULL DEFAULT '2099-12-31'
);
CREATE INDEX ix_PurchasePrice_Item ON t_PurchasePrice (FItemID, FSupplyID);

-- FCustID 0: the price for every customer.
CREATE TABLE t_SalePrice (
    FID         int            NOT NULL PRIMARY KEY,
    FItemID     int            NOT NULL,
    FCustID     int            NOT NULL DEFAULT 0,
    FCurrencyID int            NOT NULL DEFAULT 1,
    FMinQty     decimal(28,10) NOT NULL DEFAULT 0,
    FPrice      money          NOT NULL,              -- excluding tax, in FCurrencyID
    FBeginDate  date           NOT NULL,
    FEndDate    date           NOT NULL DEFAULT '2099-12-31'
);
CREATE INDEX ix_SalePrice_Item ON t_SalePrice (FItemID, FCustID);

------------------------------------------------------------------------------------------------------------
-- Orders. FCommitQty of a line is what has been received (purchase) or shipped (sales) against it; it never
-- exceeds FQty. A closed order (FClosed 1) expects nothing more.
------------------------------------------------------------------------------------------------------------

CREATE TABLE POOrder (
    FInterID      int            NOT NULL PRIMARY KEY,
    FBillNo       nvarchar(40)   NOT NULL COLLATE NOCASE UNIQUE,
    FDate         date           NOT NULL,
    FSupplyID     int            NOT NULL,
    FCurrencyID   int            NOT NULL DEFAULT 1,
    FExchangeRate decimal(18,6)  NOT NULL DEFAULT 1,
    FDeptID       int            NOT NULL DEFAULT 0,
    FEmpID        int            NOT NULL DEFAULT 0,
    FBillerID     int            NOT NULL DEFAULT 0,
    FStatus       smallint       NOT NULL DEFAULT 0,  -- 0 entered, 1 checked
    FCheckerID    int            NOT NULL DEFAULT 0,
    FCheckDate    date           NULL,
    FClosed       smallint       NOT NULL DEFAULT 0,
    FCancellation smallint       NOT NULL DEFAULT 0,
    FNote         nvarchar(255)  NOT NULL DEFAULT ''
);
CREATE INDEX ix_POOrder_Date ON POOrder (FDate);
CREATE INDEX ix_POOrder_Supply ON POOrder (FSupplyID, FDate);

CREATE TABLE POOrderEntry (
    FInterID      int            NOT NULL,
    FEntryID      int            NOT NULL,
    FItemID       int            NOT NULL,
    FAuxPropID    int            NOT NULL DEFAULT 0,
    FUnitID       int            NOT NULL,
    FQty          decimal(28,10) NOT NULL,
    FPrice        money          NOT NULL,
    FAmountFor    money          NOT NULL,
    FTaxRate      decimal(6,2)   NOT NULL DEFAULT 13,
    FTaxAmountFor money          NOT NULL DEFAULT 0,
    FAllAmountFor money          NOT NULL,
    FAmount       money          NOT NULL,
    FDeliveryDate date           NOT NULL,
    FCommitQty    decimal(28,10) NOT NULL DEFAULT 0,
    FNote         nvarchar(255)  NOT NULL DEFAULT '',
    PRIMARY KEY (FInterID, FEntryID)
);
CREATE INDEX ix_POOrderEntry_Item ON POOrderEntry (FItemID);

CREATE TABLE SEOrder (
    FInterID      int            NOT NULL PRIMARY KEY,
    FBillNo       nvarchar(40)   NOT NULL COLLATE NOCASE UNIQUE,
    FDate         date           NOT NULL,
    FCustID       int            NOT NULL,
    FCurrencyID   int            NOT NULL DEFAULT 1,
    FExchangeRate decimal(18,6)  NOT NULL DEFAULT 1,
    FSaleStyle    int            NOT NULL DEFAULT 20302,
    FDeptID       int            NOT NULL DEFAULT 0,
    FEmpID        int            NOT NULL DEFAULT 0,
    FBillerID     int            NOT NULL DEFAULT 0,
    FStatus       smallint       NOT NULL DEFAULT 0,
    FCheckerID    int            NOT NULL DEFAULT 0,
    FCheckDate    date           NULL,
    FClosed       smallint       NOT NULL DEFAULT 0,
    FCancellation smallint       NOT NULL DEFAULT 0,
    FNote         nvarchar(255)  NOT NULL DEFAULT ''
);
CREATE INDEX ix_SEOrder_Date ON SEOrder (FDate);
CREATE INDEX ix_SEOrder_Cust ON SEOrder (FCustID, FDate);

CREATE TABLE SEOrderEntry (
    FInterID      int            NOT NULL,
    FEntryID      int            NOT NULL,
    FItemID       int            NOT NULL,
    FAuxPropID    int            NOT NULL DEFAULT 0,
    FUnitID       int            NOT NULL,
    FQty          decimal(28,10) NOT NULL,
    FPrice        money          NOT NULL,
    FAmountFor    money          NOT NULL,
    FTaxRate      decimal(6,2)   NOT NULL DEFAULT 13,
    FTaxAmountFor money          NOT NULL DEFAULT 0,
    FAllAmountFor money          NOT NULL,
    FAmount       money          NOT NULL,
    FDeliveryDate date           NOT NULL,
    FCommitQty    decimal(28,10) NOT NULL DEFAULT 0,
    FNote         nvarchar(255)  NOT NULL DEFAULT '',
    PRIMARY KEY (FInterID, FEntryID)
);
CREATE INDEX ix_SEOrderEntry_Item ON SEOrderEntry (FItemID);

------------------------------------------------------------------------------------------------------------
-- Stock bills. FTranType: 1 purchase receipt, 10 other receipt, 21 sales shipment, 29 other issue.
-- FPrice/FAmount of a line are its stock value (cost); shipments also carry the sales value, excluding tax,
-- in FSalePrice/FSaleAmount. A line points at the order line it executes (FSourceTranType 71 purchase order,
-- 81 sales order, 0 none). Balances in ICInventory/POInventory are the sum of all bills.
------------------------------------------------------------------------------------------------------------

CREATE TABLE ICStockBill (
    FInterID      int           NOT NULL PRIMARY KEY,
    FBillNo       nvarchar(40)  NOT NULL COLLATE NOCASE UNIQUE,
    FTranType     smallint      NOT NULL,
    FDate         date          NOT NULL,
    FSupplyID     int           NOT NULL DEFAULT 0,
    FCustID       int           NOT NULL DEFAULT 0,
    FDeptID       int           NOT NULL DEFAULT 0,
    FEmpID        int           NOT NULL DEFAULT 0,
    FBillerID     int           NOT NULL DEFAULT 0,
    FStatus       smallint      NOT NULL DEFAULT 0,
    FCheckerID    int           NOT NULL DEFAULT 0,
    FCheckDate    date          NULL,
    FCancellation smallint      NOT NULL DEFAULT 0,
    FNote         nvarchar(255) NOT NULL DEFAULT ''
);
CREATE INDEX ix_ICStockBill_Date ON ICStockBill (FDate, FTranType);
-- The bills of one kind in a period (the shipments a gross profit sums), with what the reports read of them.
CREATE INDEX ix_ICStockBill_Type ON ICStockBill (FTranType, FDate, FCancellation, FCustID, FDeptID, FEmpID);

CREATE TABLE ICStockBillEntry (
    FInterID        int            NOT NULL,
    FEntryID        int            NOT NULL,
    FItemID         int            NOT NULL,
    FAuxPropID      int            NOT NULL DEFAULT 0,
    FBatchNo        varchar(200)   NOT NULL DEFAULT '',
    FKFDate         varchar(255)   NOT NULL DEFAULT '',
    FKFPeriod       int            NOT NULL DEFAULT 0,
    FStockID        int            NOT NULL,
    FSPID           int            NOT NULL DEFAULT 0,
    FUnitID         int            NOT NULL,
    FQty            decimal(28,10) NOT NULL,
    FPrice          decimal(28,10) NOT NULL DEFAULT 0,
    FAmount         money          NOT NULL DEFAULT 0,
    FSalePrice      money          NOT NULL DEFAULT 0,
    FSaleAmount     money          NOT NULL DEFAULT 0,
    FSourceTranType smallint       NOT NULL DEFAULT 0,
    FSourceInterID  int            NOT NULL DEFAULT 0,
    FSourceEntryID  int            NOT NULL DEFAULT 0,
    FNote           nvarchar(255)  NOT NULL DEFAULT '',
    PRIMARY KEY (FInterID, FEntryID)
);
CREATE INDEX ix_ICStockBillEntry_Item ON ICStockBillEntry (FItemID, FStockID);
CREATE INDEX ix_ICStockBillEntry_Source ON ICStockBillEntry (FSourceTranType, FSourceInterID);

-- Stock balances of ordinary warehouses, one row per material, property, batch, warehouse and place.
-- Rows that have gone to zero stay.
CREATE TABLE ICInventory (
    FBrNo         varchar(10)    NOT NULL DEFAULT '0',
    FItemID       int            NOT NULL,
    FBatchNo      varchar(200)   NOT NULL DEFAULT '',
    FStockID      int            NOT NULL,
    FQty          decimal(28,10) NOT NULL DEFAULT 0,
    FBal          decimal(20,2)  NOT NULL DEFAULT 0,
    FStockPlaceID int            NOT NULL DEFAULT 0,
    FKFPeriod     int            NOT NULL DEFAULT 0,
    FKFDate       varchar(255)   NOT NULL DEFAULT '',
    FQtyLock      decimal(28,10) NOT NULL DEFAULT 0,
    FAuxPropID    int            NOT NULL DEFAULT 0,
    FSecQty       decimal(28,10) NOT NULL DEFAULT 0
);
CREATE INDEX ix_ICInventory_Item ON ICInventory (FItemID, FStockID);

-- Stock balances of virtual warehouses; FStockTypeID repeats the warehouse's type.
CREATE TABLE POInventory (
    FBrNo         varchar(10)    NOT NULL DEFAULT '0',
    FItemID       int            NOT NULL,
    FBatchNo      varchar(200)   NOT NULL DEFAULT '',
    FStockID      int            NOT NULL,
    FQty          decimal(28,10) NOT NULL DEFAULT 0,
    FBal          decimal(20,2)  NOT NULL DEFAULT 0,
    FStockPlaceID int            NOT NULL DEFAULT 0,
    FKFPeriod     int            NOT NULL DEFAULT 0,
    FKFDate       varchar(255)   NOT NULL DEFAULT '',
    FStockTypeID  int            NOT NULL DEFAULT 503,
    FAuxPropID    int            NOT NULL DEFAULT 0,
    FSecQty       decimal(28,10) NOT NULL DEFAULT 0
);
CREATE INDEX ix_POInventory_Item ON POInventory (FItemID, FStockID);

------------------------------------------------------------------------------------------------------------
-- Invoices. A line points at the stock bill line it invoices. FCost of a sales invoice line is the stock
-- value of the invoiced quantity, so gross profit = FAmount - FCost.
------------------------------------------------------------------------------------------------------------

CREATE TABLE ICSale (
    FInterID      int           NOT NULL PRIMARY KEY,
    FBillNo       nvarchar(40)  NOT NULL COLLATE NOCASE UNIQUE,
    FDate         date          NOT NULL,
    FCustID       int           NOT NULL,
    FCurrencyID   int           NOT NULL DEFAULT 1,
    FExchangeRate decimal(18,6) NOT NULL DEFAULT 1,
    FInvoiceType  smallint      NOT NULL DEFAULT 1,   -- 1 VAT special invoice, 2 ordinary invoice
    FDeptID       int           NOT NULL DEFAULT 0,
    FEmpID        int           NOT NULL DEFAULT 0,
    FBillerID     int           NOT NULL DEFAULT 0,
    FStatus       smallint      NOT NULL DEFAULT 0,
    FCheckerID    int           NOT NULL DEFAULT 0,
    FCheckDate    date          NULL,
    FCancellation smallint      NOT NULL DEFAULT 0,
    FNote         nvarchar(255) NOT NULL DEFAULT ''
);
CREATE INDEX ix_ICSale_Date ON ICSale (FDate);
CREATE INDEX ix_ICSale_Cust ON ICSale (FCustID, FDate);

CREATE TABLE ICSaleEntry (
    FInterID       int            NOT NULL,
    FEntryID       int            NOT NULL,
    FItemID        int            NOT NULL,
    FAuxPropID     int            NOT NULL DEFAULT 0,
    FUnitID        int            NOT NULL,
    FQty           decimal(28,10) NOT NULL,
    FPrice         money          NOT NULL,
    FAmountFor     money          NOT NULL,
    FTaxRate       decimal(6,2)   NOT NULL DEFAULT 13,
    FTaxAmountFor  money          NOT NULL DEFAULT 0,
    FAllAmountFor  money          NOT NULL,
    FAmount        money          NOT NULL,
    FAllAmount     money          NOT NULL,
    FCost          money          NOT NULL DEFAULT 0,
    FSourceInterID int            NOT NULL DEFAULT 0,
    FSourceEntryID int            NOT NULL DEFAULT 0,
    PRIMARY KEY (FInterID, FEntryID)
);
CREATE INDEX ix_ICSaleEntry_Item ON ICSaleEntry (FItemID);

CREATE TABLE ICPurchase (
    FInterID      int           NOT NULL PRIMARY KEY,
    FBillNo       nvarchar(40)  NOT NULL COLLATE NOCASE UNIQUE,
    FDate         date          NOT NULL,
    FSupplyID     int           NOT NULL,
    FCurrencyID   int           NOT NULL DEFAULT 1,
    FExchangeRate decimal(18,6) NOT NULL DEFAULT 1,
    FInvoiceType  smallint      NOT NULL DEFAULT 1,
    FDeptID       int           NOT NULL DEFAULT 0,
    FEmpID        int           NOT NULL DEFAULT 0,
    FBillerID     int           NOT NULL DEFAULT 0,
    FStatus       smallint      NOT NULL DEFAULT 0,
    FCheckerID    int           NOT NULL DEFAULT 0,
    FCheckDate    date          NULL,
    FCancellation smallint      NOT NULL DEFAULT 0,
    FNote         nvarchar(255) NOT NULL DEFAULT ''
);
CREATE INDEX ix_ICPurchase_Date ON ICPurchase (FDate);
CREATE INDEX ix_ICPurchase_Supply ON ICPurchase (FSupplyID, FDate);

CREATE TABLE ICPurchaseEntry (
    FInterID       int            NOT NULL,
    FEntryID       int            NOT NULL,
    FItemID        int            NOT NULL,
    FAuxPropID     int            NOT NULL DEFAULT 0,
    FUnitID        int            NOT NULL,
    FQty           decimal(28,10) NOT NULL,
    FPrice         money          NOT NULL,
    FAmountFor     money          NOT NULL,
    FTaxRate       decimal(6,2)   NOT NULL DEFAULT 13,
    FTaxAmountFor  money          NOT NULL DEFAULT 0,
    FAllAmountFor  money          NOT NULL,
    FAmount        money          NOT NULL,
    FAllAmount     money          NOT NULL,
    FSourceInterID int            NOT NULL DEFAULT 0,
    FSourceEntryID int            NOT NULL DEFAULT 0,
    PRIMARY KEY (FInterID, FEntryID)
);

------------------------------------------------------------------------------------------------------------
-- Receivables and payables. t_RP_Bill holds receipts from customers (FRP 1) and payments to suppliers
-- (FRP 0). t_RP_Contact is the ledger: one row per opening balance (FType 0), invoice (1) and receipt or
-- payment (2); the balance of a customer or supplier is SUM(FAmount) - SUM(FSettleAmount) ("For" columns in
-- the document currency).
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_RP_Bill (
    FBillID       int           NOT NULL PRIMARY KEY,
    FBillNo       nvarchar(40)  NOT NULL COLLATE NOCASE UNIQUE,
    FRP           smallint      NOT NULL,
    FDate         date          NOT NULL,
    FCustID       int           NOT NULL DEFAULT 0,
    FSupplyID     int           NOT NULL DEFAULT 0,
    FCurrencyID   int           NOT NULL DEFAULT 1,
    FExchangeRate decimal(18,6) NOT NULL DEFAULT 1,
    FAmountFor    money         NOT NULL,
    FAmount       money         NOT NULL,
    FSettleTypeID int           NOT NULL DEFAULT 0,
    FAccountID    int           NOT NULL DEFAULT 0,   -- cash or bank account
    FDeptID       int           NOT NULL DEFAULT 0,
    FEmpID        int           NOT NULL DEFAULT 0,
    FBillerID     int           NOT NULL DEFAULT 0,
    FStatus       smallint      NOT NULL DEFAULT 0,
    FCheckerID    int           NOT NULL DEFAULT 0,
    FCheckDate    date          NULL,
    FNote         nvarchar(255) NOT NULL DEFAULT ''
);
CREATE INDEX ix_RP_Bill_Date ON t_RP_Bill (FRP, FDate);

CREATE TABLE t_RP_Contact (
    FID             int           NOT NULL PRIMARY KEY,
    FRP             smallint      NOT NULL,           -- 1 receivable (customer), 0 payable (supplier)
    FType           smallint      NOT NULL,           -- 0 opening balance, 1 invoice, 2 receipt or payment
    FCustID         int           NOT NULL DEFAULT 0,
    FSupplyID       int           NOT NULL DEFAULT 0,
    FDate           date          NOT NULL,
    FBillID         int           NOT NULL DEFAULT 0,
    FBillNo         nvarchar(40)  NOT NULL DEFAULT '' COLLATE NOCASE,
    FCurrencyID     int           NOT NULL DEFAULT 1,
    FExchangeRate   decimal(18,6) NOT NULL DEFAULT 1,
    FAmountFor      money         NOT NULL DEFAULT 0,
    FAmount         money         NOT NULL DEFAULT 0,
    FSettleAmountFor money        NOT NULL DEFAULT 0,
    FSettleAmount   money         NOT NULL DEFAULT 0,
    FDeptID         int           NOT NULL DEFAULT 0,
    FEmpID          int           NOT NULL DEFAULT 0
);
CREATE INDEX ix_RP_Contact_Date ON t_RP_Contact (FRP, FDate);
CREATE INDEX ix_RP_Contact_Cust ON t_RP_Contact (FRP, FCustID, FDate);
CREATE INDEX ix_RP_Contact_Supply ON t_RP_Contact (FRP, FSupplyID, FDate);

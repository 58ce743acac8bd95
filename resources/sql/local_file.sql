-- The console's local file QAV_Mird.dat: the dashboard's entries and their delivered defaults.
--
-- Each entry opens a business component by ProgID. The ProgIDs below are the stable names the suite's
-- stand-in components register under:
--   QAVBaseData.ItemManager      master data lists (FClassParam ItemClass=Supplier|Customer|Material)
--   QAVPriceMgr.PriceList        price lists (FClassParam PriceType=Purchase|Sale)
--   QAVGLBase.AccountManager     chart of accounts
--   QAVPurchase.BillList         purchase document lists (FClassParam BillType=POOrder|ICPurchase)
--   QAVSale.BillList             sales document lists (FClassParam BillType=SEOrder|ICSale)
--   QAVStock.BillList            stock bill lists (FClassParam TranType=1|10|21|29)
--   QAVStock.InventoryQuery      current stock by material and warehouse
--   QAVArAp.BillList             receipt and payment lists (FClassParam RP=1 receipts|0 payments)
--   QAVCashFlow.Statement        cash-flow statement
--
-- Keys: FAppType 1 / FQAVSubID 1 are the left-panel links (FDetailFuncType 1, place order = Forder);
-- FAppType 0 / FQAVSubID 2 the function entries of the report list (FDetailFuncType 3, FisShow '1' shown);
-- 0 / 3 / 5 the cash-flow statement link (FDetailFuncType 2, so neither panel lists it).
-- Function ids are 6, the two-digit subsystem (01 base data, 02 purchase, 03 sales, 04 stock,
-- 05 receivables, 06 payables, 07 ledger) and four digits; FSubFuncID is the subsystem's short name.
-- FFuncName is carried into the function's parameters and names the call in the trace.
--
-- Readers insist on exactly one row per key themselves, so the key is indexed but not declared unique.

CREATE TABLE ElementPosition (
    FAppType        int           NOT NULL,
    FQAVSubID       int           NOT NULL,
    FQAVIndex       int           NOT NULL,
    FQAVCaption     nvarchar(100) NULL,
    FDetailFuncType int           NOT NULL,
    FisShow         char(1)       NOT NULL DEFAULT '1',
    Forder          int           NOT NULL DEFAULT 0,
    FDetailFuncID   int           NOT NULL,
    FClassName      nvarchar(255) NOT NULL,
    FSubFuncID      nvarchar(20)  NOT NULL DEFAULT '',
    FClassParam     nvarchar(255) NOT NULL DEFAULT '',
    FFuncName       nvarchar(100) NOT NULL DEFAULT ''
);
CREATE INDEX ix_ElementPosition_Key ON ElementPosition (FAppType, FQAVSubID, FQAVIndex);

CREATE TABLE ElementPosition_BAK (
    FAppType        int           NOT NULL,
    FQAVSubID       int           NOT NULL,
    FQAVIndex       int           NOT NULL,
    FQAVCaption     nvarchar(100) NULL,
    FDetailFuncType int           NOT NULL,
    FisShow         char(1)       NOT NULL DEFAULT '1',
    Forder          int           NOT NULL DEFAULT 0,
    FDetailFuncID   int           NOT NULL,
    FClassName      nvarchar(255) NOT NULL,
    FSubFuncID      nvarchar(20)  NOT NULL DEFAULT '',
    FClassParam     nvarchar(255) NOT NULL DEFAULT '',
    FFuncName       nvarchar(100) NOT NULL DEFAULT ''
);
CREATE INDEX ix_ElementPosition_BAK_Key ON ElementPosition_BAK (FAppType, FQAVSubID, FQAVIndex);

INSERT INTO ElementPosition (FAppType, FQAVSubID, FQAVIndex, FQAVCaption, FDetailFuncType, FisShow, Forder,
                             FDetailFuncID, FClassName, FSubFuncID, FClassParam, FFuncName) VALUES
    -- Left-panel master data links, in place order.
    (1, 1, 1, '供应商',         1, '1', 1, 6010102, 'QAVBaseData.ItemManager',  'bd', 'ItemClass=Supplier', '供应商'),
    (1, 1, 2, '客户',           1, '1', 2, 6010101, 'QAVBaseData.ItemManager',  'bd', 'ItemClass=Customer', '客户'),
    (1, 1, 3, '采购价格资料',   1, '1', 3, 6020105, 'QAVPriceMgr.PriceList',    'pu', 'PriceType=Purchase', '采购价格资料'),
    (1, 1, 4, '销售价格资料',   1, '1', 4, 6030105, 'QAVPriceMgr.PriceList',    'sa', 'PriceType=Sale',     '销售价格资料'),
    (1, 1, 5, '物料',           1, '1', 5, 6010104, 'QAVBaseData.ItemManager',  'bd', 'ItemClass=Material', '物料'),
    (1, 1, 6, '会计科目',       1, '1', 6, 6070001, 'QAVGLBase.AccountManager', 'gl', '',                   '会计科目'),
    -- Function entries of the report list: four shown, four offered in the report settings.
    (0, 2, 1, '采购订单序时簿',   3, '1', 1, 6020201, 'QAVPurchase.BillList',    'pu', 'BillType=POOrder', '采购订单序时簿'),
    (0, 2, 2, '销售订单序时簿',   3, '1', 2, 6030201, 'QAVSale.BillList',        'sa', 'BillType=SEOrder', '销售订单序时簿'),
    (0, 2, 3, '外购入库单序时簿', 3, '1', 3, 6040201, 'QAVStock.BillList',       'ic', 'TranType=1',       '外购入库单序时簿'),
    (0, 2, 4, '即时库存查询',     3, '1', 4, 6040301, 'QAVStock.InventoryQuery', 'ic', '',                 '即时库存查询'),
    (0, 2, 5, '销售出库单序时簿', 3, '0', 5, 6040202, 'QAVStock.BillList',       'ic', 'TranType=21',      '销售出库单序时簿'),
    (0, 2, 6, '销售发票序时簿',   3, '0', 6, 6030301, 'QAVSale.BillList',        'sa', 'BillType=ICSale',  '销售发票序时簿'),
    (0, 2, 7, '收款单序时簿',     3, '0', 7, 6050201, 'QAVArAp.BillList',        'ar', 'RP=1',             '收款单序时簿'),
    (0, 2, 8, '付款单序时簿',     3, '0', 8, 6060201, 'QAVArAp.BillList',        'ap', 'RP=0',             '付款单序时簿'),
    -- The cash-flow statement under the financial analysis links.
    (0, 3, 5, '现金流量表',       2, '1', 1, 6070305, 'QAVCashFlow.Statement',   'gl', 'Report=CashFlow',  '现金流量表');

INSERT INTO ElementPosition_BAK SELECT * FROM ElementPosition;

-- Summaries of an account set that its triggers keep in step with the documents, so that every writer keeps
-- them right. Run once on a set after its documents are loaded: it makes the tables, fills them from the
-- documents and then adds the triggers. The reports read the totals here instead of every document line.

------------------------------------------------------------------------------------------------------------
-- Order lines per order day and order state: what the order-execution reports total.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_OrderExecSum (
    FSide         smallint       NOT NULL,   -- 0 purchase orders, 1 sales orders
    FDate         date           NOT NULL,
    FStatus       smallint       NOT NULL,
    FClosed       smallint       NOT NULL,
    FCancellation smallint       NOT NULL,
    FSaleStyle    int            NOT NULL,   -- 0 on purchase orders
    FQty          decimal(28,10) NOT NULL DEFAULT 0,
    FCommitQty    decimal(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle)
) WITHOUT ROWID;

INSERT INTO t_OrderExecSum
SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, SUM(e.FQty), SUM(e.FCommitQty)
FROM POOrder h JOIN POOrderEntry e ON e.FInterID = h.FInterID GROUP BY 1, 2, 3, 4, 5, 6;
INSERT INTO t_OrderExecSum
SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, SUM(e.FQty), SUM(e.FCommitQty)
FROM SEOrder h JOIN SEOrderEntry e ON e.FInterID = h.FInterID GROUP BY 1, 2, 3, 4, 5, 6;

-- A line counts under its order's day and state; an order's change of state moves its lines.
CREATE TRIGGER tr_POOrderEntry_Insert AFTER INSERT ON POOrderEntry BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, NEW.FQty, NEW.FCommitQty
    FROM POOrder h WHERE h.FInterID = NEW.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_POOrderEntry_Delete AFTER DELETE ON POOrderEntry BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, -OLD.FQty, -OLD.FCommitQty
    FROM POOrder h WHERE h.FInterID = OLD.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_POOrderEntry_Update AFTER UPDATE OF FInterID, FQty, FCommitQty ON POOrderEntry BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, -OLD.FQty, -OLD.FCommitQty
    FROM POOrder h WHERE h.FInterID = OLD.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
    INSERT INTO t_OrderExecSum
    SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, NEW.FQty, NEW.FCommitQty
    FROM POOrder h WHERE h.FInterID = NEW.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_POOrder_Insert AFTER INSERT ON POOrder BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 0, NEW.FDate, NEW.FStatus, NEW.FClosed, NEW.FCancellation, 0, SUM(e.FQty), SUM(e.FCommitQty)
    FROM POOrderEntry e WHERE e.FInterID = NEW.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_POOrder_Delete AFTER DELETE ON POOrder BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 0, OLD.FDate, OLD.FStatus, OLD.FClosed, OLD.FCancellation, 0, -SUM(e.FQty), -SUM(e.FCommitQty)
    FROM POOrderEntry e WHERE e.FInterID = OLD.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_POOrder_Update AFTER UPDATE OF FInterID, FDate, FStatus, FClosed, FCancellation ON POOrder
BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 0, OLD.FDate, OLD.FStatus, OLD.FClosed, OLD.FCancellation, 0, -SUM(e.FQty), -SUM(e.FCommitQty)
    FROM POOrderEntry e WHERE e.FInterID = OLD.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
    INSERT INTO t_OrderExecSum
    SELECT 0, NEW.FDate, NEW.FStatus, NEW.FClosed, NEW.FCancellation, 0, SUM(e.FQty), SUM(e.FCommitQty)
    FROM POOrderEntry e WHERE e.FInterID = NEW.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;

CREATE TRIGGER tr_SEOrderEntry_Insert AFTER INSERT ON SEOrderEntry BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, NEW.FQty, NEW.FCommitQty
    FROM SEOrder h WHERE h.FInterID = NEW.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_SEOrderEntry_Delete AFTER DELETE ON SEOrderEntry BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, -OLD.FQty, -OLD.FCommitQty
    FROM SEOrder h WHERE h.FInterID = OLD.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_SEOrderEntry_Update AFTER UPDATE OF FInterID, FQty, FCommitQty ON SEOrderEntry BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, -OLD.FQty, -OLD.FCommitQty
    FROM SEOrder h WHERE h.FInterID = OLD.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
    INSERT INTO t_OrderExecSum
    SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, NEW.FQty, NEW.FCommitQty
    FROM SEOrder h WHERE h.FInterID = NEW.FInterID
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_SEOrder_Insert AFTER INSERT ON SEOrder BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 1, NEW.FDate, NEW.FStatus, NEW.FClosed, NEW.FCancellation, NEW.FSaleStyle, SUM(e.FQty),
           SUM(e.FCommitQty)
    FROM SEOrderEntry e WHERE e.FInterID = NEW.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_SEOrder_Delete AFTER DELETE ON SEOrder BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 1, OLD.FDate, OLD.FStatus, OLD.FClosed, OLD.FCancellation, OLD.FSaleStyle, -SUM(e.FQty),
           -SUM(e.FCommitQty)
    FROM SEOrderEntry e WHERE e.FInterID = OLD.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;
CREATE TRIGGER tr_SEOrder_Update
AFTER UPDATE OF FInterID, FDate, FStatus, FClosed, FCancellation, FSaleStyle ON SEOrder BEGIN
    INSERT INTO t_OrderExecSum
    SELECT 1, OLD.FDate, OLD.FStatus, OLD.FClosed, OLD.FCancellation, OLD.FSaleStyle, -SUM(e.FQty),
           -SUM(e.FCommitQty)
    FROM SEOrderEntry e WHERE e.FInterID = OLD.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
    INSERT INTO t_OrderExecSum
    SELECT 1, NEW.FDate, NEW.FStatus, NEW.FClosed, NEW.FCancellation, NEW.FSaleStyle, SUM(e.FQty),
           SUM(e.FCommitQty)
    FROM SEOrderEntry e WHERE e.FInterID = NEW.FInterID HAVING COUNT(*) > 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FCommitQty = FCommitQty + excluded.FCommitQty;
END;

------------------------------------------------------------------------------------------------------------
-- Running balances of the receivables and payables ledger: for each partner (the customer of FRP 1, the
-- supplier of FRP 0) and currency, at every day with ledger rows, the sums of the ledger up to and
-- including that day, in whole cents (exact: sums of cents never drift). A period's opening balance is the
-- last row before its first day; its movements the difference to the last row up to its last day.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_RP_BalanceKey (
    FRP         smallint NOT NULL,
    FPartnerID  int      NOT NULL,
    FCurrencyID int      NOT NULL,
    PRIMARY KEY (FRP, FPartnerID, FCurrencyID)
) WITHOUT ROWID;

CREATE TABLE t_RP_Balance (
    FRP              smallint NOT NULL,
    FPartnerID       int      NOT NULL,
    FCurrencyID      int      NOT NULL,
    FDate            date     NOT NULL,
    FAmountFor       int      NOT NULL,
    FAmount          int      NOT NULL,
    FSettleAmountFor int      NOT NULL,
    FSettleAmount    int      NOT NULL,
    PRIMARY KEY (FRP, FPartnerID, FCurrencyID, FDate)
) WITHOUT ROWID;

INSERT INTO t_RP_Balance
SELECT FRP, p, FCurrencyID, FDate, SUM(af) OVER w, SUM(a) OVER w, SUM(sf) OVER w, SUM(s) OVER w
FROM (SELECT FRP, CASE WHEN FRP = 1 THEN FCustID ELSE FSupplyID END AS p, FCurrencyID, FDate,
             SUM(CAST(ROUND(FAmountFor * 100) AS INTEGER)) AS af, SUM(CAST(ROUND(FAmount * 100) AS INTEGER)) AS a,
             SUM(CAST(ROUND(FSettleAmountFor * 100) AS INTEGER)) AS sf,
             SUM(CAST(ROUND(FSettleAmount * 100) AS INTEGER)) AS s
      FROM t_RP_Contact GROUP BY 1, 2, 3, 4)
WINDOW w AS (PARTITION BY FRP, p, FCurrencyID ORDER BY FDate);
INSERT INTO t_RP_BalanceKey SELECT DISTINCT FRP, FPartnerID, FCurrencyID FROM t_RP_Balance;

CREATE TRIGGER tr_RP_Contact_Insert AFTER INSERT ON t_RP_Contact BEGIN
    INSERT OR IGNORE INTO t_RP_BalanceKey
    VALUES (NEW.FRP, CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END, NEW.FCurrencyID);
    INSERT OR IGNORE INTO t_RP_Balance
    SELECT NEW.FRP, CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END, NEW.FCurrencyID, NEW.FDate,
           COALESCE(b.FAmountFor, 0), COALESCE(b.FAmount, 0), COALESCE(b.FSettleAmountFor, 0),
           COALESCE(b.FSettleAmount, 0)
    FROM (SELECT 1) LEFT JOIN (
        SELECT * FROM t_RP_Balance x
        WHERE x.FRP = NEW.FRP AND x.FPartnerID = CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END
          AND x.FCurrencyID = NEW.FCurrencyID AND x.FDate < NEW.FDate
        ORDER BY x.FDate DESC LIMIT 1) b ON 1;
    UPDATE t_RP_Balance
    SET FAmountFor = FAmountFor + CAST(ROUND(NEW.FAmountFor * 100) AS INTEGER),
        FAmount = FAmount + CAST(ROUND(NEW.FAmount * 100) AS INTEGER),
        FSettleAmountFor = FSettleAmountFor + CAST(ROUND(NEW.FSettleAmountFor * 100) AS INTEGER),
        FSettleAmount = FSettleAmount + CAST(ROUND(NEW.FSettleAmount * 100) AS INTEGER)
    WHERE FRP = NEW.FRP AND FPartnerID = CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END
      AND FCurrencyID = NEW.FCurrencyID AND FDate >= NEW.FDate;
END;
CREATE TRIGGER tr_RP_Contact_Delete AFTER DELETE ON t_RP_Contact BEGIN
    UPDATE t_RP_Balance
    SET FAmountFor = FAmountFor - CAST(ROUND(OLD.FAmountFor * 100) AS INTEGER),
        FAmount = FAmount - CAST(ROUND(OLD.FAmount * 100) AS INTEGER),
        FSettleAmountFor = FSettleAmountFor - CAST(ROUND(OLD.FSettleAmountFor * 100) AS INTEGER),
        FSettleAmount = FSettleAmount - CAST(ROUND(OLD.FSettleAmount * 100) AS INTEGER)
    WHERE FRP = OLD.FRP AND FPartnerID = CASE WHEN OLD.FRP = 1 THEN OLD.FCustID ELSE OLD.FSupplyID END
      AND FCurrencyID = OLD.FCurrencyID AND FDate >= OLD.FDate;
END;
CREATE TRIGGER tr_RP_Contact_Update
AFTER UPDATE OF FRP, FCustID, FSupplyID, FCurrencyID, FDate, FAmountFor, FAmount, FSettleAmountFor, FSettleAmount
ON t_RP_Contact BEGIN
    UPDATE t_RP_Balance
    SET FAmountFor = FAmountFor - CAST(ROUND(OLD.FAmountFor * 100) AS INTEGER),
        FAmount = FAmount - CAST(ROUND(OLD.FAmount * 100) AS INTEGER),
        FSettleAmountFor = FSettleAmountFor - CAST(ROUND(OLD.FSettleAmountFor * 100) AS INTEGER),
        FSettleAmount = FSettleAmount - CAST(ROUND(OLD.FSettleAmount * 100) AS INTEGER)
    WHERE FRP = OLD.FRP AND FPartnerID = CASE WHEN OLD.FRP = 1 THEN OLD.FCustID ELSE OLD.FSupplyID END
      AND FCurrencyID = OLD.FCurrencyID AND FDate >= OLD.FDate;
    INSERT OR IGNORE INTO t_RP_BalanceKey
    VALUES (NEW.FRP, CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END, NEW.FCurrencyID);
    INSERT OR IGNORE INTO t_RP_Balance
    SELECT NEW.FRP, CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END, NEW.FCurrencyID, NEW.FDate,
           COALESCE(b.FAmountFor, 0), COALESCE(b.FAmount, 0), COALESCE(b.FSettleAmountFor, 0),
           COALESCE(b.FSettleAmount, 0)
    FROM (SELECT 1) LEFT JOIN (
        SELECT * FROM t_RP_Balance x
        WHERE x.FRP = NEW.FRP AND x.FPartnerID = CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END
          AND x.FCurrencyID = NEW.FCurrencyID AND x.FDate < NEW.FDate
        ORDER BY x.FDate DESC LIMIT 1) b ON 1;
    UPDATE t_RP_Balance
    SET FAmountFor = FAmountFor + CAST(ROUND(NEW.FAmountFor * 100) AS INTEGER),
        FAmount = FAmount + CAST(ROUND(NEW.FAmount * 100) AS INTEGER),
        FSettleAmountFor = FSettleAmountFor + CAST(ROUND(NEW.FSettleAmountFor * 100) AS INTEGER),
        FSettleAmount = FSettleAmount + CAST(ROUND(NEW.FSettleAmount * 100) AS INTEGER)
    WHERE FRP = NEW.FRP AND FPartnerID = CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END
      AND FCurrencyID = NEW.FCurrencyID AND FDate >= NEW.FDate;
END;

------------------------------------------------------------------------------------------------------------
-- Sold lines per day and group: what the gross-profit report sums. FKind 1 sales shipments (stock bills of
-- type 21: sales value FSaleAmount, cost FAmount), 2 sales invoices (FAmount, cost FCost). FDim says what FKey
-- is: 0 the material, 1 the customer, 7 the department, 8 the salesman. Cancelled documents never count.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_SaleProfitSum (
    FKind   smallint       NOT NULL,
    FDim    smallint       NOT NULL,
    FDate   date           NOT NULL,
    FKey    int            NOT NULL,
    FQty    decimal(28,10) NOT NULL DEFAULT 0,
    FIncome money          NOT NULL DEFAULT 0,
    FCost   money          NOT NULL DEFAULT 0,
    PRIMARY KEY (FKind, FDim, FDate, FKey)
) WITHOUT ROWID;

INSERT INTO t_SaleProfitSum
SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, SUM(e.FQty), SUM(e.FSaleAmount), SUM(e.FAmount)
FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g
WHERE h.FTranType = 21 AND h.FCancellation = 0 GROUP BY 1, 2, 3, 4;

CREATE TRIGGER tr_ICStockBillEntry_ProfitInsert AFTER INSERT ON ICStockBillEntry BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN NEW.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, NEW.FQty, NEW.FSaleAmount, NEW.FAmount
    FROM ICStockBill h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = NEW.FInterID AND h.FTranType = 21 AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICStockBillEntry_ProfitDelete AFTER DELETE ON ICStockBillEntry BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN OLD.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, -OLD.FQty, -OLD.FSaleAmount, -OLD.FAmount
    FROM ICStockBill h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = OLD.FInterID AND h.FTranType = 21 AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICStockBillEntry_ProfitUpdate AFTER UPDATE OF FInterID, FItemID, FQty, FSaleAmount, FAmount ON ICStockBillEntry BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN OLD.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, -OLD.FQty, -OLD.FSaleAmount, -OLD.FAmount
    FROM ICStockBill h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = OLD.FInterID AND h.FTranType = 21 AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN NEW.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, NEW.FQty, NEW.FSaleAmount, NEW.FAmount
    FROM ICStockBill h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = NEW.FInterID AND h.FTranType = 21 AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;

CREATE TRIGGER tr_ICStockBill_ProfitInsert AFTER INSERT ON ICStockBill BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, NEW.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN NEW.FCustID WHEN 7 THEN NEW.FDeptID ELSE NEW.FEmpID END, SUM(e.FQty), SUM(e.FSaleAmount), SUM(e.FAmount)
    FROM ICStockBillEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = NEW.FInterID AND NEW.FTranType = 21 AND NEW.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICStockBill_ProfitDelete AFTER DELETE ON ICStockBill BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, OLD.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN OLD.FCustID WHEN 7 THEN OLD.FDeptID ELSE OLD.FEmpID END, -SUM(e.FQty), -SUM(e.FSaleAmount), -SUM(e.FAmount)
    FROM ICStockBillEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = OLD.FInterID AND OLD.FTranType = 21 AND OLD.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICStockBill_ProfitUpdate AFTER UPDATE OF FInterID, FTranType, FDate, FCancellation, FCustID, FDeptID, FEmpID ON ICStockBill BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, OLD.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN OLD.FCustID WHEN 7 THEN OLD.FDeptID ELSE OLD.FEmpID END, -SUM(e.FQty), -SUM(e.FSaleAmount), -SUM(e.FAmount)
    FROM ICStockBillEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = OLD.FInterID AND OLD.FTranType = 21 AND OLD.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
    INSERT INTO t_SaleProfitSum
    SELECT 1, g.d, NEW.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN NEW.FCustID WHEN 7 THEN NEW.FDeptID ELSE NEW.FEmpID END, SUM(e.FQty), SUM(e.FSaleAmount), SUM(e.FAmount)
    FROM ICStockBillEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = NEW.FInterID AND NEW.FTranType = 21 AND NEW.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;

INSERT INTO t_SaleProfitSum
SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, SUM(e.FQty), SUM(e.FAmount), SUM(e.FCost)
FROM ICSale h JOIN ICSaleEntry e ON e.FInterID = h.FInterID, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g
WHERE h.FCancellation = 0 GROUP BY 1, 2, 3, 4;

CREATE TRIGGER tr_ICSaleEntry_ProfitInsert AFTER INSERT ON ICSaleEntry BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN NEW.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, NEW.FQty, NEW.FAmount, NEW.FCost
    FROM ICSale h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = NEW.FInterID AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICSaleEntry_ProfitDelete AFTER DELETE ON ICSaleEntry BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN OLD.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, -OLD.FQty, -OLD.FAmount, -OLD.FCost
    FROM ICSale h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = OLD.FInterID AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICSaleEntry_ProfitUpdate AFTER UPDATE OF FInterID, FItemID, FQty, FAmount, FCost ON ICSaleEntry BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN OLD.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, -OLD.FQty, -OLD.FAmount, -OLD.FCost
    FROM ICSale h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = OLD.FInterID AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN NEW.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, NEW.FQty, NEW.FAmount, NEW.FCost
    FROM ICSale h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = NEW.FInterID AND h.FCancellation = 0
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;

CREATE TRIGGER tr_ICSale_ProfitInsert AFTER INSERT ON ICSale BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, NEW.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN NEW.FCustID WHEN 7 THEN NEW.FDeptID ELSE NEW.FEmpID END, SUM(e.FQty), SUM(e.FAmount), SUM(e.FCost)
    FROM ICSaleEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = NEW.FInterID AND NEW.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICSale_ProfitDelete AFTER DELETE ON ICSale BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, OLD.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN OLD.FCustID WHEN 7 THEN OLD.FDeptID ELSE OLD.FEmpID END, -SUM(e.FQty), -SUM(e.FAmount), -SUM(e.FCost)
    FROM ICSaleEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = OLD.FInterID AND OLD.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;
CREATE TRIGGER tr_ICSale_ProfitUpdate AFTER UPDATE OF FInterID, FDate, FCancellation, FCustID, FDeptID, FEmpID ON ICSale BEGIN
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, OLD.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN OLD.FCustID WHEN 7 THEN OLD.FDeptID ELSE OLD.FEmpID END, -SUM(e.FQty), -SUM(e.FAmount), -SUM(e.FCost)
    FROM ICSaleEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = OLD.FInterID AND OLD.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
    INSERT INTO t_SaleProfitSum
    SELECT 2, g.d, NEW.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN NEW.FCustID WHEN 7 THEN NEW.FDeptID ELSE NEW.FEmpID END, SUM(e.FQty), SUM(e.FAmount), SUM(e.FCost)
    FROM ICSaleEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = NEW.FInterID AND NEW.FCancellation = 0 GROUP BY 2, 4
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty, FIncome = FIncome + excluded.FIncome, FCost = FCost + excluded.FCost;
END;

------------------------------------------------------------------------------------------------------------
-- Stock per material and warehouse: the balances of ICInventory and POInventory with their batches, places
-- and properties summed, what the overstock and shortage reports compare with the limits. A set whose other
-- summaries were made before this one gets this block alone, from its first line on.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_StockSum (
    FItemID  int            NOT NULL,
    FStockID int            NOT NULL,
    FQty     decimal(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (FItemID, FStockID)
);

INSERT INTO t_StockSum
SELECT FItemID, FStockID, SUM(FQty)
FROM (SELECT FItemID, FStockID, FQty FROM ICInventory UNION ALL SELECT FItemID, FStockID, FQty FROM POInventory)
GROUP BY 1, 2;

CREATE TRIGGER tr_ICInventory_StockInsert AFTER INSERT ON ICInventory BEGIN
    INSERT INTO t_StockSum VALUES (NEW.FItemID, NEW.FStockID, NEW.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
END;
CREATE TRIGGER tr_ICInventory_StockDelete AFTER DELETE ON ICInventory BEGIN
    INSERT INTO t_StockSum VALUES (OLD.FItemID, OLD.FStockID, -OLD.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
END;
CREATE TRIGGER tr_ICInventory_StockUpdate AFTER UPDATE OF FItemID, FStockID, FQty ON ICInventory BEGIN
    INSERT INTO t_StockSum VALUES (OLD.FItemID, OLD.FStockID, -OLD.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
    INSERT INTO t_StockSum VALUES (NEW.FItemID, NEW.FStockID, NEW.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
END;
CREATE TRIGGER tr_POInventory_StockInsert AFTER INSERT ON POInventory BEGIN
    INSERT INTO t_StockSum VALUES (NEW.FItemID, NEW.FStockID, NEW.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
END;
CREATE TRIGGER tr_POInventory_StockDelete AFTER DELETE ON POInventory BEGIN
    INSERT INTO t_StockSum VALUES (OLD.FItemID, OLD.FStockID, -OLD.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
END;
CREATE TRIGGER tr_POInventory_StockUpdate AFTER UPDATE OF FItemID, FStockID, FQty ON POInventory BEGIN
    INSERT INTO t_StockSum VALUES (OLD.FItemID, OLD.FStockID, -OLD.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
    INSERT INTO t_StockSum VALUES (NEW.FItemID, NEW.FStockID, NEW.FQty)
    ON CONFLICT DO UPDATE SET FQty = FQty + excluded.FQty;
END;

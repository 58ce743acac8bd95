-- The summaries of account_summaries.sql on a PostgreSQL server: the same tables, filled the same way, kept in
-- step with the documents by plpgsql triggers instead of SQLite's. Run once on a set after its documents are
-- loaded. Amounts are exact numerics here, so the totals need no rounding beyond the cents the ledger keeps.

------------------------------------------------------------------------------------------------------------
-- Order lines per order day and order state: what the order-execution reports total.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_OrderExecSum (
    FSide         smallint       NOT NULL,   -- 0 purchase orders, 1 sales orders
    FDate         date           NOT NULL,
    FStatus       smallint       NOT NULL,
    FClosed       smallint       NOT NULL,
    FCancellation smallint       NOT NULL,
    FSaleStyle    integer        NOT NULL,   -- 0 on purchase orders
    FQty          numeric(28,10) NOT NULL DEFAULT 0,
    FCommitQty    numeric(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle)
);

INSERT INTO t_OrderExecSum
SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, SUM(e.FQty), SUM(e.FCommitQty)
FROM POOrder h JOIN POOrderEntry e ON e.FInterID = h.FInterID GROUP BY 1, 2, 3, 4, 5, 6;
INSERT INTO t_OrderExecSum
SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, SUM(e.FQty), SUM(e.FCommitQty)
FROM SEOrder h JOIN SEOrderEntry e ON e.FInterID = h.FInterID GROUP BY 1, 2, 3, 4, 5, 6;

-- A line counts under its order's day and state; an order's change of state moves its lines.
CREATE FUNCTION tr_poorderentry_sum() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_OrderExecSum
        SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, -OLD.FQty, -OLD.FCommitQty
        FROM POOrder h WHERE h.FInterID = OLD.FInterID
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_OrderExecSum
        SELECT 0, h.FDate, h.FStatus, h.FClosed, h.FCancellation, 0, NEW.FQty, NEW.FCommitQty
        FROM POOrder h WHERE h.FInterID = NEW.FInterID
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_POOrderEntry_Sum AFTER INSERT OR DELETE OR UPDATE OF FInterID, FQty, FCommitQty ON POOrderEntry
FOR EACH ROW EXECUTE FUNCTION tr_poorderentry_sum();

CREATE FUNCTION tr_poorder_sum() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_OrderExecSum
        SELECT 0, OLD.FDate, OLD.FStatus, OLD.FClosed, OLD.FCancellation, 0, -SUM(e.FQty), -SUM(e.FCommitQty)
        FROM POOrderEntry e WHERE e.FInterID = OLD.FInterID HAVING COUNT(*) > 0
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_OrderExecSum
        SELECT 0, NEW.FDate, NEW.FStatus, NEW.FClosed, NEW.FCancellation, 0, SUM(e.FQty), SUM(e.FCommitQty)
        FROM POOrderEntry e WHERE e.FInterID = NEW.FInterID HAVING COUNT(*) > 0
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_POOrder_Sum AFTER INSERT OR DELETE OR UPDATE OF FInterID, FDate, FStatus, FClosed, FCancellation ON POOrder
FOR EACH ROW EXECUTE FUNCTION tr_poorder_sum();

-- A line counts under its order's day and state; an order's change of state moves its lines.
CREATE FUNCTION tr_seorderentry_sum() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_OrderExecSum
        SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, -OLD.FQty, -OLD.FCommitQty
        FROM SEOrder h WHERE h.FInterID = OLD.FInterID
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_OrderExecSum
        SELECT 1, h.FDate, h.FStatus, h.FClosed, h.FCancellation, h.FSaleStyle, NEW.FQty, NEW.FCommitQty
        FROM SEOrder h WHERE h.FInterID = NEW.FInterID
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_SEOrderEntry_Sum AFTER INSERT OR DELETE OR UPDATE OF FInterID, FQty, FCommitQty ON SEOrderEntry
FOR EACH ROW EXECUTE FUNCTION tr_seorderentry_sum();

CREATE FUNCTION tr_seorder_sum() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_OrderExecSum
        SELECT 1, OLD.FDate, OLD.FStatus, OLD.FClosed, OLD.FCancellation, OLD.FSaleStyle, -SUM(e.FQty), -SUM(e.FCommitQty)
        FROM SEOrderEntry e WHERE e.FInterID = OLD.FInterID HAVING COUNT(*) > 0
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_OrderExecSum
        SELECT 1, NEW.FDate, NEW.FStatus, NEW.FClosed, NEW.FCancellation, NEW.FSaleStyle, SUM(e.FQty), SUM(e.FCommitQty)
        FROM SEOrderEntry e WHERE e.FInterID = NEW.FInterID HAVING COUNT(*) > 0
        ON CONFLICT (FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle) DO UPDATE
        SET FQty = t_OrderExecSum.FQty + excluded.FQty, FCommitQty = t_OrderExecSum.FCommitQty + excluded.FCommitQty;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_SEOrder_Sum AFTER INSERT OR DELETE OR UPDATE OF FInterID, FDate, FStatus, FClosed, FCancellation, FSaleStyle ON SEOrder
FOR EACH ROW EXECUTE FUNCTION tr_seorder_sum();

------------------------------------------------------------------------------------------------------------
-- Running balances of the receivables and payables ledger: for each partner (the customer of FRP 1, the
-- supplier of FRP 0) and currency, at every day with ledger rows, the sums of the ledger up to and
-- including that day, in whole cents. A period's opening balance is the last row before its first day; its
-- movements the difference to the last row up to its last day.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_RP_BalanceKey (
    FRP         smallint NOT NULL,
    FPartnerID  integer  NOT NULL,
    FCurrencyID integer  NOT NULL,
    PRIMARY KEY (FRP, FPartnerID, FCurrencyID)
);

CREATE TABLE t_RP_Balance (
    FRP              smallint NOT NULL,
    FPartnerID       integer  NOT NULL,
    FCurrencyID      integer  NOT NULL,
    FDate            date     NOT NULL,
    FAmountFor       integer  NOT NULL,
    FAmount          integer  NOT NULL,
    FSettleAmountFor integer  NOT NULL,
    FSettleAmount    integer  NOT NULL,
    PRIMARY KEY (FRP, FPartnerID, FCurrencyID, FDate)
);

INSERT INTO t_RP_Balance
SELECT FRP, p, FCurrencyID, FDate, SUM(af) OVER w, SUM(a) OVER w, SUM(sf) OVER w, SUM(s) OVER w
FROM (SELECT FRP, CASE WHEN FRP = 1 THEN FCustID ELSE FSupplyID END AS p, FCurrencyID, FDate,
             SUM(CAST(ROUND(FAmountFor * 100) AS integer)) AS af, SUM(CAST(ROUND(FAmount * 100) AS integer)) AS a,
             SUM(CAST(ROUND(FSettleAmountFor * 100) AS integer)) AS sf,
             SUM(CAST(ROUND(FSettleAmount * 100) AS integer)) AS s
      FROM t_RP_Contact GROUP BY 1, 2, 3, 4) days
WINDOW w AS (PARTITION BY FRP, p, FCurrencyID ORDER BY FDate);
INSERT INTO t_RP_BalanceKey SELECT DISTINCT FRP, FPartnerID, FCurrencyID FROM t_RP_Balance;

CREATE FUNCTION tr_rp_contact_balance() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    partner integer;
BEGIN
    IF TG_OP <> 'INSERT' THEN
        partner := CASE WHEN OLD.FRP = 1 THEN OLD.FCustID ELSE OLD.FSupplyID END;
        UPDATE t_RP_Balance
        SET FAmountFor = FAmountFor - CAST(ROUND(OLD.FAmountFor * 100) AS integer),
            FAmount = FAmount - CAST(ROUND(OLD.FAmount * 100) AS integer),
            FSettleAmountFor = FSettleAmountFor - CAST(ROUND(OLD.FSettleAmountFor * 100) AS integer),
            FSettleAmount = FSettleAmount - CAST(ROUND(OLD.FSettleAmount * 100) AS integer)
        WHERE FRP = OLD.FRP AND FPartnerID = partner AND FCurrencyID = OLD.FCurrencyID AND FDate >= OLD.FDate;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        partner := CASE WHEN NEW.FRP = 1 THEN NEW.FCustID ELSE NEW.FSupplyID END;
        INSERT INTO t_RP_BalanceKey VALUES (NEW.FRP, partner, NEW.FCurrencyID) ON CONFLICT DO NOTHING;
        INSERT INTO t_RP_Balance
        SELECT NEW.FRP, partner, NEW.FCurrencyID, NEW.FDate, COALESCE(b.FAmountFor, 0), COALESCE(b.FAmount, 0),
               COALESCE(b.FSettleAmountFor, 0), COALESCE(b.FSettleAmount, 0)
        FROM (SELECT 1) one LEFT JOIN (
            SELECT * FROM t_RP_Balance x
            WHERE x.FRP = NEW.FRP AND x.FPartnerID = partner AND x.FCurrencyID = NEW.FCurrencyID
              AND x.FDate < NEW.FDate
            ORDER BY x.FDate DESC LIMIT 1) b ON true
        ON CONFLICT DO NOTHING;
        UPDATE t_RP_Balance
        SET FAmountFor = FAmountFor + CAST(ROUND(NEW.FAmountFor * 100) AS integer),
            FAmount = FAmount + CAST(ROUND(NEW.FAmount * 100) AS integer),
            FSettleAmountFor = FSettleAmountFor + CAST(ROUND(NEW.FSettleAmountFor * 100) AS integer),
            FSettleAmount = FSettleAmount + CAST(ROUND(NEW.FSettleAmount * 100) AS integer)
        WHERE FRP = NEW.FRP AND FPartnerID = partner AND FCurrencyID = NEW.FCurrencyID AND FDate >= NEW.FDate;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_RP_Contact_Balance
AFTER INSERT OR DELETE OR UPDATE OF FRP, FCustID, FSupplyID, FCurrencyID, FDate, FAmountFor, FAmount,
    FSettleAmountFor, FSettleAmount
ON t_RP_Contact FOR EACH ROW EXECUTE FUNCTION tr_rp_contact_balance();

------------------------------------------------------------------------------------------------------------
-- Sold lines per day and group: what the gross-profit report sums. FKind 1 sales shipments (stock bills of
-- type 21: sales value FSaleAmount, cost FAmount), 2 sales invoices (FAmount, cost FCost). FDim says what FKey
-- is: 0 the material, 1 the customer, 7 the department, 8 the salesman. Cancelled documents never count.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_SaleProfitSum (
    FKind   smallint       NOT NULL,
    FDim    smallint       NOT NULL,
    FDate   date           NOT NULL,
    FKey    integer        NOT NULL,
    FQty    numeric(28,10) NOT NULL DEFAULT 0,
    FIncome numeric(19,4)  NOT NULL DEFAULT 0,
    FCost   numeric(19,4)  NOT NULL DEFAULT 0,
    PRIMARY KEY (FKind, FDim, FDate, FKey)
);

-- Filled with one pass over the lines for all four keys (grouping sets), not one pass per key.
INSERT INTO t_SaleProfitSum
SELECT 1, CASE WHEN GROUPING(e.FItemID) = 0 THEN 0 WHEN GROUPING(h.FCustID) = 0 THEN 1 WHEN GROUPING(h.FDeptID) = 0 THEN 7 ELSE 8 END, h.FDate,
       CASE WHEN GROUPING(e.FItemID) = 0 THEN e.FItemID WHEN GROUPING(h.FCustID) = 0 THEN h.FCustID WHEN GROUPING(h.FDeptID) = 0 THEN h.FDeptID ELSE h.FEmpID END,
       SUM(e.FQty), SUM(e.FSaleAmount), SUM(e.FAmount)
FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID
WHERE h.FTranType = 21 AND h.FCancellation = 0
GROUP BY GROUPING SETS ((h.FDate, e.FItemID), (h.FDate, h.FCustID), (h.FDate, h.FDeptID), (h.FDate, h.FEmpID));

CREATE FUNCTION tr_icstockbillentry_profit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_SaleProfitSum
        SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN OLD.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, -OLD.FQty, -OLD.FSaleAmount, -OLD.FAmount
        FROM ICStockBill h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = OLD.FInterID AND h.FTranType = 21 AND h.FCancellation = 0
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_SaleProfitSum
        SELECT 1, g.d, h.FDate, CASE g.d WHEN 0 THEN NEW.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, NEW.FQty, NEW.FSaleAmount, NEW.FAmount
        FROM ICStockBill h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = NEW.FInterID AND h.FTranType = 21 AND h.FCancellation = 0
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_ICStockBillEntry_Profit AFTER INSERT OR DELETE OR UPDATE OF FInterID, FItemID, FQty, FSaleAmount, FAmount ON ICStockBillEntry
FOR EACH ROW EXECUTE FUNCTION tr_icstockbillentry_profit();

CREATE FUNCTION tr_icstockbill_profit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' AND OLD.FTranType = 21 AND OLD.FCancellation = 0 THEN
        INSERT INTO t_SaleProfitSum
        SELECT 1, g.d, OLD.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN OLD.FCustID WHEN 7 THEN OLD.FDeptID ELSE OLD.FEmpID END, -SUM(e.FQty), -SUM(e.FSaleAmount), -SUM(e.FAmount)
        FROM ICStockBillEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = OLD.FInterID GROUP BY 2, 4
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    IF TG_OP <> 'DELETE' AND NEW.FTranType = 21 AND NEW.FCancellation = 0 THEN
        INSERT INTO t_SaleProfitSum
        SELECT 1, g.d, NEW.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN NEW.FCustID WHEN 7 THEN NEW.FDeptID ELSE NEW.FEmpID END, SUM(e.FQty), SUM(e.FSaleAmount), SUM(e.FAmount)
        FROM ICStockBillEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = NEW.FInterID GROUP BY 2, 4
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_ICStockBill_Profit AFTER INSERT OR DELETE OR UPDATE OF FInterID, FTranType, FDate, FCancellation, FCustID, FDeptID, FEmpID ON ICStockBill
FOR EACH ROW EXECUTE FUNCTION tr_icstockbill_profit();

INSERT INTO t_SaleProfitSum
SELECT 2, CASE WHEN GROUPING(e.FItemID) = 0 THEN 0 WHEN GROUPING(h.FCustID) = 0 THEN 1 WHEN GROUPING(h.FDeptID) = 0 THEN 7 ELSE 8 END, h.FDate,
       CASE WHEN GROUPING(e.FItemID) = 0 THEN e.FItemID WHEN GROUPING(h.FCustID) = 0 THEN h.FCustID WHEN GROUPING(h.FDeptID) = 0 THEN h.FDeptID ELSE h.FEmpID END,
       SUM(e.FQty), SUM(e.FAmount), SUM(e.FCost)
FROM ICSale h JOIN ICSaleEntry e ON e.FInterID = h.FInterID
WHERE h.FCancellation = 0
GROUP BY GROUPING SETS ((h.FDate, e.FItemID), (h.FDate, h.FCustID), (h.FDate, h.FDeptID), (h.FDate, h.FEmpID));

CREATE FUNCTION tr_icsaleentry_profit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_SaleProfitSum
        SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN OLD.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, -OLD.FQty, -OLD.FAmount, -OLD.FCost
        FROM ICSale h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = OLD.FInterID AND h.FCancellation = 0
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_SaleProfitSum
        SELECT 2, g.d, h.FDate, CASE g.d WHEN 0 THEN NEW.FItemID WHEN 1 THEN h.FCustID WHEN 7 THEN h.FDeptID ELSE h.FEmpID END, NEW.FQty, NEW.FAmount, NEW.FCost
        FROM ICSale h, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE h.FInterID = NEW.FInterID AND h.FCancellation = 0
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_ICSaleEntry_Profit AFTER INSERT OR DELETE OR UPDATE OF FInterID, FItemID, FQty, FAmount, FCost ON ICSaleEntry
FOR EACH ROW EXECUTE FUNCTION tr_icsaleentry_profit();

CREATE FUNCTION tr_icsale_profit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' AND OLD.FCancellation = 0 THEN
        INSERT INTO t_SaleProfitSum
        SELECT 2, g.d, OLD.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN OLD.FCustID WHEN 7 THEN OLD.FDeptID ELSE OLD.FEmpID END, -SUM(e.FQty), -SUM(e.FAmount), -SUM(e.FCost)
        FROM ICSaleEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = OLD.FInterID GROUP BY 2, 4
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    IF TG_OP <> 'DELETE' AND NEW.FCancellation = 0 THEN
        INSERT INTO t_SaleProfitSum
        SELECT 2, g.d, NEW.FDate, CASE g.d WHEN 0 THEN e.FItemID WHEN 1 THEN NEW.FCustID WHEN 7 THEN NEW.FDeptID ELSE NEW.FEmpID END, SUM(e.FQty), SUM(e.FAmount), SUM(e.FCost)
        FROM ICSaleEntry e, (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 7 UNION ALL SELECT 8) g WHERE e.FInterID = NEW.FInterID GROUP BY 2, 4
        ON CONFLICT (FKind, FDim, FDate, FKey) DO UPDATE
        SET FQty = t_SaleProfitSum.FQty + excluded.FQty, FIncome = t_SaleProfitSum.FIncome + excluded.FIncome,
            FCost = t_SaleProfitSum.FCost + excluded.FCost;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_ICSale_Profit AFTER INSERT OR DELETE OR UPDATE OF FInterID, FDate, FCancellation, FCustID, FDeptID, FEmpID ON ICSale
FOR EACH ROW EXECUTE FUNCTION tr_icsale_profit();

------------------------------------------------------------------------------------------------------------
-- Stock per material and warehouse: the balances of both stock tables (real and virtual warehouses) summed,
-- what the overstock and shortage report reads. Kept last: a set whose other summaries came before it gets
-- this block alone.
------------------------------------------------------------------------------------------------------------

CREATE TABLE t_StockSum (
    FItemID  integer        NOT NULL,
    FStockID integer        NOT NULL,
    FQty     numeric(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (FItemID, FStockID)
);

INSERT INTO t_StockSum
SELECT FItemID, FStockID, SUM(FQty)
FROM (SELECT FItemID, FStockID, FQty FROM ICInventory UNION ALL SELECT FItemID, FStockID, FQty FROM POInventory) u
GROUP BY 1, 2;

-- Both stock tables have the three columns it reads; a balance that moves to another material or warehouse
-- leaves the old pair and joins the new one.
CREATE FUNCTION tr_inventory_stocksum() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO t_StockSum VALUES (OLD.FItemID, OLD.FStockID, -OLD.FQty)
        ON CONFLICT (FItemID, FStockID) DO UPDATE SET FQty = t_StockSum.FQty + excluded.FQty;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO t_StockSum VALUES (NEW.FItemID, NEW.FStockID, NEW.FQty)
        ON CONFLICT (FItemID, FStockID) DO UPDATE SET FQty = t_StockSum.FQty + excluded.FQty;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER tr_ICInventory_Stock AFTER INSERT OR DELETE OR UPDATE OF FItemID, FStockID, FQty ON ICInventory
FOR EACH ROW EXECUTE FUNCTION tr_inventory_stocksum();
CREATE TRIGGER tr_POInventory_Stock AFTER INSERT OR DELETE OR UPDATE OF FItemID, FStockID, FQty ON POInventory
FOR EACH ROW EXECUTE FUNCTION tr_inventory_stocksum();

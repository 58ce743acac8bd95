-- The information board of today (:today): received today and closing balance of receivables, the same for
-- payables, today's purchase and sales orders ordered/executed/open, and today's stock receipts and issues.
SELECT SUM(CASE WHEN FDate >= :today THEN FSettleAmount ELSE 0 END), SUM(FAmount - FSettleAmount)
FROM t_RP_Contact WHERE FRP = 1 AND FDate <= :today;
SELECT SUM(CASE WHEN FDate >= :today THEN FSettleAmount ELSE 0 END), SUM(FAmount - FSettleAmount)
FROM t_RP_Contact WHERE FRP = 0 AND FDate <= :today;
SELECT SUM(e.FQty), SUM(e.FCommitQty), SUM(e.FQty - e.FCommitQty)
FROM POOrder h JOIN POOrderEntry e ON e.FInterID = h.FInterID
WHERE h.FDate BETWEEN :today AND :today AND h.FCancellation = 0;
SELECT SUM(e.FQty), SUM(e.FCommitQty), SUM(e.FQty - e.FCommitQty)
FROM SEOrder h JOIN SEOrderEntry e ON e.FInterID = h.FInterID
WHERE h.FDate BETWEEN :today AND :today AND h.FCancellation = 0 AND h.FSaleStyle = 20302;
SELECT SUM(CASE WHEN h.FTranType = 1 THEN e.FQty END), SUM(CASE WHEN h.FTranType = 1 THEN e.FAmount END),
       SUM(CASE WHEN h.FTranType IN (1, 10) THEN e.FQty END), SUM(CASE WHEN h.FTranType IN (1, 10) THEN e.FAmount END),
       SUM(CASE WHEN h.FTranType = 21 THEN e.FQty END), SUM(CASE WHEN h.FTranType = 21 THEN e.FAmount END),
       SUM(CASE WHEN h.FTranType IN (21, 29) THEN e.FQty END), SUM(CASE WHEN h.FTranType IN (21, 29) THEN e.FAmount END)
FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID
WHERE h.FDate BETWEEN :today AND :today AND h.FCancellation = 0;

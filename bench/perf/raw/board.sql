-- The information board of today (:today): received today and closing balance of receivables (FRP 1) and
-- payables (FRP 0), from the running balances of the ledger: each key's last row up to today, found backwards
-- on the key; only a key with a row of today looks for its last row before today (the others received nothing
-- today). Then today's purchase and sales orders ordered/executed/open (from the order-line summary), and
-- today's stock receipts and issues.
SELECT k.FRP, SUM(CASE WHEN e.FDate < :today THEN 0
                ELSE COALESCE(e.FSettleAmount, 0) - COALESCE(b.FSettleAmount, 0) END) / 100.0,
       SUM(COALESCE(e.FAmount, 0) - COALESCE(e.FSettleAmount, 0)) / 100.0
FROM t_RP_BalanceKey k
LEFT JOIN t_RP_Balance e ON e.FRP = k.FRP AND e.FPartnerID = k.FPartnerID AND e.FCurrencyID = k.FCurrencyID
 AND e.FDate = (SELECT x.FDate FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :today ORDER BY x.FDate DESC LIMIT 1)
LEFT JOIN t_RP_Balance b ON b.FRP = k.FRP AND b.FPartnerID = k.FPartnerID AND b.FCurrencyID = k.FCurrencyID
 AND b.FDate = CASE WHEN e.FDate < :today THEN NULL
                    ELSE (SELECT x.FDate FROM t_RP_Balance x WHERE x.FRP = k.FRP
                          AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :today
                          ORDER BY x.FDate DESC LIMIT 1) END
GROUP BY k.FRP;
SELECT SUM(FQty), SUM(FCommitQty), SUM(FQty - FCommitQty) FROM t_OrderExecSum
WHERE FSide = 0 AND FDate BETWEEN :today AND :today AND FCancellation = 0;
SELECT SUM(FQty), SUM(FCommitQty), SUM(FQty - FCommitQty) FROM t_OrderExecSum
WHERE FSide = 1 AND FDate BETWEEN :today AND :today AND FCancellation = 0 AND FSaleStyle = 20302;
SELECT SUM(CASE WHEN h.FTranType = 1 THEN e.FQty END), SUM(CASE WHEN h.FTranType = 1 THEN e.FAmount END),
       SUM(CASE WHEN h.FTranType IN (1, 10) THEN e.FQty END), SUM(CASE WHEN h.FTranType IN (1, 10) THEN e.FAmount END),
       SUM(CASE WHEN h.FTranType = 21 THEN e.FQty END), SUM(CASE WHEN h.FTranType = 21 THEN e.FAmount END),
       SUM(CASE WHEN h.FTranType IN (21, 29) THEN e.FQty END), SUM(CASE WHEN h.FTranType IN (21, 29) THEN e.FAmount END)
FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID
WHERE h.FDate BETWEEN :today AND :today AND h.FCancellation = 0;

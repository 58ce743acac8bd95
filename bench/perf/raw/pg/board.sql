-- The information board of today (:today) on a server: as ../board.sql, with each partner's running balances
-- before and up to today read as the one row each (LATERAL) through the primary key, which the server does
-- not do for a join on a correlated maximum.
SELECT SUM(COALESCE(e.FSettleAmount, 0) - COALESCE(b.FSettleAmount, 0)) / 100.0,
       SUM(COALESCE(e.FAmount, 0) - COALESCE(e.FSettleAmount, 0)) / 100.0
FROM t_RP_BalanceKey k
LEFT JOIN LATERAL (SELECT x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                   AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :today ORDER BY x.FDate DESC LIMIT 1) b ON true
LEFT JOIN LATERAL (SELECT x.FAmount, x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP
                   AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :today
                   ORDER BY x.FDate DESC LIMIT 1) e ON true
WHERE k.FRP = 1;
SELECT SUM(COALESCE(e.FSettleAmount, 0) - COALESCE(b.FSettleAmount, 0)) / 100.0,
       SUM(COALESCE(e.FAmount, 0) - COALESCE(e.FSettleAmount, 0)) / 100.0
FROM t_RP_BalanceKey k
LEFT JOIN LATERAL (SELECT x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                   AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :today ORDER BY x.FDate DESC LIMIT 1) b ON true
LEFT JOIN LATERAL (SELECT x.FAmount, x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP
                   AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :today
                   ORDER BY x.FDate DESC LIMIT 1) e ON true
WHERE k.FRP = 0;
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

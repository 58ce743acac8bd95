-- The information board of today (:today) on a server: as ../board.sql, with each key's last balance row up to
-- today read whole through the primary key, in a subquery kept as made (OFFSET 0) so that the row is read once
-- for all its columns; the server does not read it so for a join on a correlated maximum.
SELECT k.FRP, SUM(CASE WHEN (k.e).FDate < :today THEN 0
                ELSE COALESCE((k.e).FSettleAmount, 0)
                     - COALESCE((SELECT x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP
                                 AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID
                                 AND x.FDate < :today ORDER BY x.FDate DESC LIMIT 1), 0) END) / 100.0,
       SUM(COALESCE((k.e).FAmount, 0) - COALESCE((k.e).FSettleAmount, 0)) / 100.0
FROM (SELECT k.*, (SELECT x FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                   AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :today ORDER BY x.FDate DESC LIMIT 1) AS e
      FROM t_RP_BalanceKey k OFFSET 0) k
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

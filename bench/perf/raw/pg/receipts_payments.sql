-- Customers by amount received from :begin to :end on a server: as ../receipts_payments.sql, with each
-- partner's running balances before and up to the period read as the one row each (LATERAL) through the
-- primary key.
SELECT c.FName, a.invoiced / 100.0, a.received / 100.0 FROM (
  SELECT k.FPartnerID, SUM(COALESCE(e.FAmount, 0) - COALESCE(b.FAmount, 0)) AS invoiced,
         SUM(COALESCE(e.FSettleAmount, 0) - COALESCE(b.FSettleAmount, 0)) AS received
  FROM t_RP_BalanceKey k
  LEFT JOIN LATERAL (SELECT x.FAmount, x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP
                     AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :begin
                     ORDER BY x.FDate DESC LIMIT 1) b ON true
  LEFT JOIN LATERAL (SELECT x.FAmount, x.FSettleAmount FROM t_RP_Balance x WHERE x.FRP = k.FRP
                     AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :end
                     ORDER BY x.FDate DESC LIMIT 1) e ON true
  WHERE k.FRP = 1 GROUP BY k.FPartnerID) a
JOIN t_Customer c ON c.FItemID = a.FPartnerID ORDER BY a.received DESC;

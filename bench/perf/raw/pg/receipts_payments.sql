-- Customers by amount received from :begin to :end on a server: as ../receipts_payments.sql (the analysis's
-- first currency, its own amounts), with each key's running balances before and up to the period read as
-- the one row each (LATERAL) through the primary key.
SELECT c.FName, a.invoiced / 100.0, a.received / 100.0 FROM (
  SELECT k.FPartnerID, COALESCE(e.FAmountFor, 0) - COALESCE(b.FAmountFor, 0) AS invoiced,
         COALESCE(e.FSettleAmountFor, 0) - COALESCE(b.FSettleAmountFor, 0) AS received
  FROM t_RP_BalanceKey k
  LEFT JOIN LATERAL (SELECT x.FAmountFor, x.FSettleAmountFor FROM t_RP_Balance x WHERE x.FRP = k.FRP
                     AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :begin
                     ORDER BY x.FDate DESC LIMIT 1) b ON true
  LEFT JOIN LATERAL (SELECT x.FAmountFor, x.FSettleAmountFor FROM t_RP_Balance x WHERE x.FRP = k.FRP
                     AND x.FPartnerID = k.FPartnerID AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :end
                     ORDER BY x.FDate DESC LIMIT 1) e ON true
  WHERE k.FRP = 1 AND k.FCurrencyID = 1) a
JOIN t_Customer c ON c.FItemID = a.FPartnerID ORDER BY a.received DESC;

-- Customers by amount received from :begin to :end (all currencies in the base currency), largest first,
-- with what they were invoiced in the period, from the running balances of the ledger.
SELECT c.FName, a.invoiced / 100.0, a.received / 100.0 FROM (
  SELECT k.FPartnerID, SUM(COALESCE(e.FAmount, 0) - COALESCE(b.FAmount, 0)) AS invoiced,
         SUM(COALESCE(e.FSettleAmount, 0) - COALESCE(b.FSettleAmount, 0)) AS received
  FROM t_RP_BalanceKey k
  LEFT JOIN t_RP_Balance b ON b.FRP = k.FRP AND b.FPartnerID = k.FPartnerID AND b.FCurrencyID = k.FCurrencyID
   AND b.FDate = (SELECT MAX(x.FDate) FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                  AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :begin)
  LEFT JOIN t_RP_Balance e ON e.FRP = k.FRP AND e.FPartnerID = k.FPartnerID AND e.FCurrencyID = k.FCurrencyID
   AND e.FDate = (SELECT MAX(x.FDate) FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                  AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :end)
  WHERE k.FRP = 1 GROUP BY k.FPartnerID) a
JOIN t_Customer c ON c.FItemID = a.FPartnerID ORDER BY a.received DESC;

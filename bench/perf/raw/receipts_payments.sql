-- Customers by amount received from :begin to :end in the analysis's first currency (id 1, its own amounts),
-- largest first, with what they were invoiced in the period, from the running balances of the ledger: each
-- key's last row before the period and up to its end, found backwards on the key.
SELECT c.FName, a.invoiced / 100.0, a.received / 100.0 FROM (
  SELECT k.FPartnerID, COALESCE(e.FAmountFor, 0) - COALESCE(b.FAmountFor, 0) AS invoiced,
         COALESCE(e.FSettleAmountFor, 0) - COALESCE(b.FSettleAmountFor, 0) AS received
  FROM t_RP_BalanceKey k
  LEFT JOIN t_RP_Balance b ON b.FRP = k.FRP AND b.FPartnerID = k.FPartnerID AND b.FCurrencyID = k.FCurrencyID
   AND b.FDate = (SELECT x.FDate FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                  AND x.FCurrencyID = k.FCurrencyID AND x.FDate < :begin ORDER BY x.FDate DESC LIMIT 1)
  LEFT JOIN t_RP_Balance e ON e.FRP = k.FRP AND e.FPartnerID = k.FPartnerID AND e.FCurrencyID = k.FCurrencyID
   AND e.FDate = (SELECT x.FDate FROM t_RP_Balance x WHERE x.FRP = k.FRP AND x.FPartnerID = k.FPartnerID
                  AND x.FCurrencyID = k.FCurrencyID AND x.FDate <= :end ORDER BY x.FDate DESC LIMIT 1)
  WHERE k.FRP = 1 AND k.FCurrencyID = 1) a
JOIN t_Customer c ON c.FItemID = a.FPartnerID ORDER BY a.received DESC;

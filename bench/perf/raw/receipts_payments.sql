-- Customers by amount received from :begin to :end (all currencies in the base currency), largest first,
-- with what they were invoiced in the period.
SELECT c.FName, a.invoiced, a.received FROM (
  SELECT FCustID, SUM(FAmount) AS invoiced, SUM(FSettleAmount) AS received FROM t_RP_Contact
  WHERE FRP = 1 AND FDate BETWEEN :begin AND :end GROUP BY FCustID) a
JOIN t_Customer c ON c.FItemID = a.FCustID ORDER BY a.received DESC;

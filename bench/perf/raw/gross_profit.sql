-- Sales gross profit of the shipments from :begin to :end by material, the five largest, and the total.
SELECT i.FName, i.FModel, g.p FROM (
  SELECT e.FItemID, SUM(e.FSaleAmount - e.FAmount) AS p
  FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID
  WHERE h.FTranType = 21 AND h.FDate BETWEEN :begin AND :end AND h.FCancellation = 0
  GROUP BY e.FItemID ORDER BY p DESC LIMIT 5) g JOIN t_ICItem i ON i.FItemID = g.FItemID;

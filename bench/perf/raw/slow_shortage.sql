-- Materials in overstock: stock above the upper limit, by the excess, largest first (the stock per material
-- and warehouse from its summary).
SELECT i.FName, i.FModel, s.q - i.FHighLimit AS d FROM t_ICItem i JOIN (
  SELECT FItemID, SUM(FQty) AS q FROM t_StockSum GROUP BY FItemID) s
  ON s.FItemID = i.FItemID
WHERE i.FDeleted = 0 AND i.FHighLimit > 0 AND s.q > i.FHighLimit ORDER BY d DESC;

-- Quantity in stock per warehouse name, largest first (materials that exist and are not deleted).
SELECT t2.FName, SUM(u.FQty) AS q FROM (
  SELECT FItemID, FStockID, FQty FROM ICInventory WHERE FQty <> 0
  UNION ALL SELECT FItemID, FStockID, FQty FROM POInventory WHERE FQty <> 0) u
JOIN t_ICItem t1 ON t1.FItemID = u.FItemID AND t1.FDeleted = 0
LEFT JOIN t_Stock t2 ON t2.FItemID = u.FStockID
GROUP BY t2.FName ORDER BY q DESC;

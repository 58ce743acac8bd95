-- Quantity in stock per warehouse name, largest first (materials that exist and are not deleted). The
-- balances are summed per material and warehouse first, in the order of the covering index, so that only
-- those sums are joined to the materials and warehouses and sorted.
SELECT t2.FName, SUM(s.q) AS q FROM (
  SELECT FItemID, FStockID, SUM(FQty) AS q FROM ICInventory WHERE FQty <> 0 GROUP BY FItemID, FStockID
  UNION ALL SELECT FItemID, FStockID, SUM(FQty) FROM POInventory WHERE FQty <> 0 GROUP BY FItemID, FStockID) s
JOIN t_ICItem t1 ON t1.FItemID = s.FItemID AND t1.FDeleted = 0
LEFT JOIN t_Stock t2 ON t2.FItemID = s.FStockID
GROUP BY t2.FName ORDER BY q DESC;

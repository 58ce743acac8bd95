-- Sales gross profit of the shipments from :begin to :end by material, the five largest, from the sales
-- summary per day and material.
SELECT i.FName, i.FModel, g.p FROM (
  SELECT FKey, SUM(FIncome) - SUM(FCost) AS p FROM t_SaleProfitSum
  WHERE FKind = 1 AND FDim = 0 AND FDate BETWEEN :begin AND :end
  GROUP BY FKey ORDER BY p DESC LIMIT 5) g JOIN t_ICItem i ON i.FItemID = g.FKey;

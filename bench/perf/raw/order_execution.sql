-- Purchase orders (all) and sales orders (sale style 20302) dated :begin to :end: ordered, executed, open,
-- from the order-line summary.
SELECT SUM(FQty), SUM(FCommitQty), SUM(FQty - FCommitQty) FROM t_OrderExecSum
WHERE FSide = 0 AND FDate BETWEEN :begin AND :end AND FCancellation = 0;
SELECT SUM(FQty), SUM(FCommitQty), SUM(FQty - FCommitQty) FROM t_OrderExecSum
WHERE FSide = 1 AND FDate BETWEEN :begin AND :end AND FCancellation = 0 AND FSaleStyle = 20302;

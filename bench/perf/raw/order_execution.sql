-- Purchase orders (all) and sales orders (sale style 20302) dated :begin to :end: ordered, executed, open.
SELECT SUM(e.FQty), SUM(e.FCommitQty), SUM(e.FQty - e.FCommitQty)
FROM POOrder h JOIN POOrderEntry e ON e.FInterID = h.FInterID
WHERE h.FDate BETWEEN :begin AND :end AND h.FCancellation = 0;
SELECT SUM(e.FQty), SUM(e.FCommitQty), SUM(e.FQty - e.FCommitQty)
FROM SEOrder h JOIN SEOrderEntry e ON e.FInterID = h.FInterID
WHERE h.FDate BETWEEN :begin AND :end AND h.FCancellation = 0 AND h.FSaleStyle = 20302;

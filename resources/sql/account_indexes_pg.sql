-- The indexes of account_indexes.sql on a PostgreSQL server: the same names and keys, with the columns that
-- are only read carried in the index (INCLUDE) rather than sorted by. Run with the summaries once a set's
-- documents are loaded, and on a set whose summaries were made before an index was added here.

-- Stock balances, all their columns behind the material, warehouse, stock place and auxiliary property: the
-- stock analyses and reports read a material's balances from the index alone, never row by row from the
-- table, and total them per place in the index's order, without sorting.
CREATE INDEX IF NOT EXISTS ix_ICInventory_Held ON ICInventory (FItemID, FStockID, FStockPlaceID, FAuxPropID)
    INCLUDE (FQty, FBrNo, FBatchNo, FBal, FKFPeriod, FKFDate, FQtyLock, FSecQty);

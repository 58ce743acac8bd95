Set Nocount on
Create Table #T(FID int not null, FGroup int null, FN decimal(28,10) not null default 0)
Insert Into #T(FID, FGroup, FN) Select FID, FKFPeriod, FQty From t_Qty
Insert Into #T(FID, FN) Select FID, -FQty From t_Qty Where FID <= 2
select a.FName, sum(a.q) from (select s.FName, t.FN as q from #T t join S s on t.FGroup = s.FID where t.FN between -5 and 20 and s.FName <> 'c') a group by a.FName order by sum(a.q) desc
Drop Table #T
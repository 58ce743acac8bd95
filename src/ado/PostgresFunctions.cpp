// The functions translated T-SQL calls on PostgreSQL (is-date, date arithmetic and styles, "+" on texts),
// made in each session's temporary schema so that no user needs the right to change the database.
#include "ado/Postgres.h"

namespace ado::detail {

// Each statement is CREATE OR REPLACE, so running the whole text again in the same session
// replaces the functions instead of failing. Overloads on text, timestamp and double precision let
// the server choose by argument type. tsql_dateadd truncates n toward zero, so 1.9 days adds one
// day and -1.5 adds minus one. A double becomes days after 1900-01-01, so 1.5 is 1900-01-02 12:00.
// The week case of tsql_datediff subtracts each date's day of week (Sunday is 0), so Saturday to
// the next Sunday counts one week. An unknown style in tsql_datetext gives the full date and time.
const char* const kPostgresSessionFunctions = R"sql(
-- Whether a text of a date's form is a real date: only such texts pay for the trial conversion (a block that
-- catches errors is a subtransaction on every call).
CREATE OR REPLACE FUNCTION pg_temp.tsql_isdate_checked(v text) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  PERFORM v::timestamp;
  RETURN 1;
EXCEPTION WHEN others THEN
  RETURN 0;
END $f$;
-- The forms the file's engine takes as dates: YYYY-MM-DD or YYYY/MM/DD with an optional time, YYYYMMDD. A
-- plain expression, which the server puts in place of the call; the stored form of a date (YYYY-MM-DD with
-- hours, minutes and seconds in range, a day up to the 28th) is a date without a trial.
CREATE OR REPLACE FUNCTION pg_temp.tsql_isdate(v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN v IS NULL OR v !~ '^\s*(\d{4}[-/]\d{1,2}[-/]\d{1,2}([ T]\d{1,2}:\d{2}(:\d{2}(\.\d+)?)?)?|\d{8})\s*$'
              THEN 0
              WHEN v ~ '^\d{4}-\d\d-\d\d( \d\d:\d\d(:\d\d)?)?$' AND substr(v, 1, 4) >= '1000'
               AND substr(v, 6, 2) BETWEEN '01' AND '12' AND substr(v, 9, 2) BETWEEN '01' AND '28'
               AND (length(v) = 10 OR (substr(v, 12, 2) <= '23' AND substr(v, 15, 2) <= '59'
                                       AND (length(v) = 16 OR substr(v, 18, 2) <= '59')))
              THEN 1
              ELSE pg_temp.tsql_isdate_checked(v) END $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_isdate(v timestamp) RETURNS integer LANGUAGE sql IMMUTABLE AS
  $f$ SELECT CASE WHEN v IS NULL THEN 0 ELSE 1 END $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_isdate(v double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS
  $f$ SELECT 0 $f$;

-- A value the server takes as a date: a date text, or a number of days since 1900-01-01.
CREATE OR REPLACE FUNCTION pg_temp.tsql_datetime(v text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF pg_temp.tsql_isdate(v) = 0 THEN
    RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.';
  END IF;
  RETURN v::timestamp;
END $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_datetime(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
  $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_datetime(v double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
  $f$ SELECT timestamp '1900-01-01' + v * interval '1 day' $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_date(v text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
  $f$ SELECT date_trunc('day', pg_temp.tsql_datetime(v)) $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_date(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
  $f$ SELECT date_trunc('day', v) $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_date(v double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
  $f$ SELECT date_trunc('day', pg_temp.tsql_datetime(v)) $f$;

CREATE OR REPLACE FUNCTION pg_temp.tsql_dateadd(p text, n double precision, d timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  k integer := trunc(n);
BEGIN
  IF n IS NULL OR d IS NULL THEN RETURN NULL; END IF;
  CASE lower(p)
    WHEN 'year', 'yy', 'yyyy' THEN RETURN d + make_interval(years => k);
    WHEN 'quarter', 'qq', 'q' THEN RETURN d + make_interval(months => 3 * k);
    WHEN 'month', 'mm', 'm' THEN RETURN d + make_interval(months => k);
    WHEN 'dayofyear', 'dy', 'y', 'day', 'dd', 'd', 'weekday', 'dw', 'w' THEN RETURN d + make_interval(days => k);
    WHEN 'week', 'wk', 'ww' THEN RETURN d + make_interval(weeks => k);
    WHEN 'hour', 'hh' THEN RETURN d + make_interval(hours => k);
    WHEN 'minute', 'mi', 'n' THEN RETURN d + make_interval(mins => k);
    WHEN 'second', 'ss', 's' THEN RETURN d + make_interval(secs => k);
    ELSE RAISE EXCEPTION 'DATEADD: unknown date part';
  END CASE;
END $f$;

-- Boundaries crossed between a and b, as the server counts them.
CREATE OR REPLACE FUNCTION pg_temp.tsql_datediff(p text, a timestamp, b timestamp) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  CASE lower(p)
    WHEN 'year', 'yy', 'yyyy' THEN RETURN extract(year FROM b) - extract(year FROM a);
    WHEN 'quarter', 'qq', 'q' THEN
      RETURN (extract(year FROM b) * 4 + extract(quarter FROM b)) - (extract(year FROM a) * 4 + extract(quarter FROM a));
    WHEN 'month', 'mm', 'm' THEN
      RETURN (extract(year FROM b) * 12 + extract(month FROM b)) - (extract(year FROM a) * 12 + extract(month FROM a));
    WHEN 'dayofyear', 'dy', 'y', 'day', 'dd', 'd', 'weekday', 'dw', 'w' THEN RETURN b::date - a::date;
    WHEN 'week', 'wk', 'ww' THEN
      RETURN ((b::date - extract(dow FROM b)::integer) - (a::date - extract(dow FROM a)::integer)) / 7;
    WHEN 'hour', 'hh' THEN
      RETURN (extract(epoch FROM date_trunc('hour', b)) - extract(epoch FROM date_trunc('hour', a))) / 3600;
    WHEN 'minute', 'mi', 'n' THEN
      RETURN (extract(epoch FROM date_trunc('minute', b)) - extract(epoch FROM date_trunc('minute', a))) / 60;
    WHEN 'second', 'ss', 's' THEN
      RETURN extract(epoch FROM date_trunc('second', b)) - extract(epoch FROM date_trunc('second', a));
    ELSE RAISE EXCEPTION 'DATEDIFF: unknown date part';
  END CASE;
END $f$;

CREATE OR REPLACE FUNCTION pg_temp.tsql_datetext(d timestamp, style integer) RETURNS text LANGUAGE sql IMMUTABLE AS
$f$ SELECT to_char(d, CASE style WHEN 23 THEN 'YYYY-MM-DD' WHEN 102 THEN 'YYYY.MM.DD' WHEN 111 THEN 'YYYY/MM/DD'
                                 WHEN 112 THEN 'YYYYMMDD' WHEN 108 THEN 'HH24:MI:SS'
                                 ELSE 'YYYY-MM-DD HH24:MI:SS' END) $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_datetext(v text, style integer) RETURNS text LANGUAGE sql IMMUTABLE AS
$f$ SELECT CASE WHEN pg_temp.tsql_isdate(v) = 1 THEN pg_temp.tsql_datetext(v::timestamp, style) ELSE v END $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_datetext(v double precision, style integer) RETURNS text LANGUAGE sql
IMMUTABLE AS $f$ SELECT v::text $f$;

-- The server's "+" where a text literal takes part: two texts join, anything else adds as numbers.
CREATE OR REPLACE FUNCTION pg_temp.tsql_add(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE AS
  $f$ SELECT a || b $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
  $f$ SELECT a + b $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_add(a text, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
  $f$ SELECT a::numeric + b $f$;
CREATE OR REPLACE FUNCTION pg_temp.tsql_add(a numeric, b text) RETURNS numeric LANGUAGE sql IMMUTABLE AS
  $f$ SELECT a + b::numeric $f$;

-- A temporary table read in place of its filling (see TranslateTSql) refuses a null in a NOT NULL column as
-- the table would. Cheap to the planner: it only runs when it fails.
CREATE OR REPLACE FUNCTION pg_temp.tsql_not_null(t text, c text) RETURNS boolean LANGUAGE plpgsql VOLATILE
COST 1 AS $f$
BEGIN
  RAISE EXCEPTION 'null value in column "%" of relation "%" violates not-null constraint', c, t
    USING ERRCODE = 'not_null_violation';
END $f$;
)sql";

}  // namespace ado::detail

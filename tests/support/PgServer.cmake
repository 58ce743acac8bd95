# The private PostgreSQL server (PgServer): started by the tests, and kept in their cache by the benchmarks.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_library(qav_pg_server STATIC ${CMAKE_CURRENT_LIST_DIR}/PgServer.cpp)
target_include_directories(qav_pg_server PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qav_pg_server PUBLIC PkgConfig::LIBPQ)

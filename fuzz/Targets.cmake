# The fuzz targets and the libraries each needs; read by fuzz/ (the fuzzers) and tests/fuzz (their replay).
set(QAV_FUZZ_TARGETS tsql sql_exec recordset params ini registry picture report_definition runtime)
set(QAV_FUZZ_DEPS_tsql qav_ado)
set(QAV_FUZZ_DEPS_sql_exec qav_ado)
set(QAV_FUZZ_DEPS_recordset qav_ado)
set(QAV_FUZZ_DEPS_params qav_ulm)
set(QAV_FUZZ_DEPS_ini qav_win32)
set(QAV_FUZZ_DEPS_registry qav_win32)
set(QAV_FUZZ_DEPS_picture qav_forms)
set(QAV_FUZZ_DEPS_report_definition qav_rptio)
set(QAV_FUZZ_DEPS_runtime qav_runtime)

# One executable of a target's source with `extra` sources (the fuzzer's engine or the replay main).
function(qav_fuzz_executable exe target)
  add_executable(${exe} ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp ${ARGN})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${exe} PRIVATE QAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${exe} PRIVATE ${QAV_FUZZ_DEPS_${target}})
endfunction()

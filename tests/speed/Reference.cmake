# The per-sample reference loop as a small library, for the speed tests and the speed benchmark
# (included from both; whichever comes first defines it).
if(NOT TARGET spanwright_reference)
  add_library(spanwright_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/ReferenceBlock.cpp)
  target_include_directories(spanwright_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(spanwright_reference PUBLIC spanwright_core)
  target_compile_options(spanwright_reference PRIVATE -ffp-contract=off -fno-fast-math)
endif()

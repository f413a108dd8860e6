# Third-party libraries, as Debian packages them.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread date_time iostreams)

find_path(LOKI_INCLUDE_DIR loki/Threads.h REQUIRED)
# Loki's small-object allocator (used by Loki::Functor) lives in libloki.so;
# Debian's libloki.a is not position-independent and cannot go into a module.
find_library(LOKI_LIBRARY NAMES libloki.so loki REQUIRED)

# Lock users compile Loki's threading header; see tool/loki_threading.hpp
# for why it needs -fpermissive.
add_library(qel_loki INTERFACE)
target_include_directories(qel_loki SYSTEM INTERFACE ${LOKI_INCLUDE_DIR})
target_compile_definitions(qel_loki INTERFACE LOKI_OBJECT_LEVEL_THREADING)
target_compile_options(qel_loki INTERFACE -fpermissive)
target_link_libraries(qel_loki INTERFACE ${LOKI_LIBRARY} Threads::Threads)

# The loopback listener of the test servers is also the benchmarks' relays', and the benchmarks
# build without the tests: the root project includes this before both.
add_library(updatedeck_loopback STATIC ${CMAKE_CURRENT_LIST_DIR}/LoopbackListener.cpp)
target_include_directories(updatedeck_loopback PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)

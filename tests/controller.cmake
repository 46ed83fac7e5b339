# SPDX-License-Identifier: MIT
# The window backend's game controllers, fed by SDL's virtual joysticks; needs SDL but
# no display.
add_executable(controller_tests controller_test.cpp)
target_link_libraries(controller_tests PRIVATE platform_sdl SDL2::SDL2 GTest::gtest_main)
gtest_discover_tests(controller_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)

# The window program played by a controller alone, in SDL's dummy window.
add_executable(controller_play_tests controller_play_test.cpp)
target_link_libraries(controller_play_tests PRIVATE quadron_game platform_sdl SDL2::SDL2 GTest::gtest_main)
gtest_discover_tests(controller_play_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)

# SPDX-License-Identifier: MIT
# The window backend's game controllers, fed by SDL's virtual joysticks; needs SDL but
# no display.
quadron_add_gtest(controller_tests SOURCES controller_test.cpp
  LIBRARIES platform_sdl SDL2::SDL2 GTest::gtest_main LABELS unit TIMEOUT 60)

# The window program played by a controller alone, in SDL's dummy window.
quadron_add_gtest(controller_play_tests SOURCES controller_play_test.cpp
  LIBRARIES quadron_game platform_sdl SDL2::SDL2 GTest::gtest_main LABELS scenario TIMEOUT 60)

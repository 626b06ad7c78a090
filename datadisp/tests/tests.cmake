# Program and unit tests of datadisp, one executable per part so each builds on its own.
# qx_add_test(datadisp_NAME_tests SOURCES tests/NAME_test.cpp LIBS datadisp_lib)

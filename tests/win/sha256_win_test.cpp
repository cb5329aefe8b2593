// The same vectors against the Windows implementation (CNG).
#include "tests/native/sha256_test.cpp"

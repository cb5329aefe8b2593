// The same checks against the Windows implementation (CNG).
#include "tests/native/sha256_stream_test.cpp"

/* A library with nothing in it, placed next to a test program to see where Windows looks
   for libraries loaded by name. */
int twk_dll_probe(void) { return 1; }

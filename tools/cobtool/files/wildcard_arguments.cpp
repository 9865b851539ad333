// Windows' shell hands wildcards to the program unexpanded: the C runtime
// expands them before main, as Windows programs do, when this asks for it.
// A pattern that matches nothing stays as it was.
extern "C" {
int _dowildcard = -1;
}

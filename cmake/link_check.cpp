// The program of a module's link check (cmake/ZvModules.cmake): it only has
// to link, with every object of the module beside it.
int main() { return 0; }

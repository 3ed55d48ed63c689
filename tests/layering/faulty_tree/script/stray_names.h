// stray_names.h - a declaration that the declaration check must report.
int stray_twice(int n);

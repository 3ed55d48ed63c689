// stray_names.h - declarations that the declaration check must report.
int stray_twice(int n);
extern int stray_value[4];

// floor_main.cpp - the program of a floor's link check: it runs nothing; the
// link itself, of the floor and every floor below it whole and with
// undefined symbols refused, is the check.
int main() { return 0; }

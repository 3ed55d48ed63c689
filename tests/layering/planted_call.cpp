// planted_call.cpp - a call from the foundation to the executor by name, for
// the link check's own test: linked with base alone it must be refused.
extern "C" int main_task1(void);

int planted_upward_call() { return main_task1(); }

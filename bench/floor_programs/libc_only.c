/* The least a program costs to start and end: the loader, libc and nothing else. */
int main(void) { return 0; }

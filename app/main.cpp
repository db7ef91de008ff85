// Placeholder entry point until the command line is in.
int main() { return 0; }

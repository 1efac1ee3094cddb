// Takes no arguments, touches no state and returns 0.
int zengine_placeholder() { return 0; }

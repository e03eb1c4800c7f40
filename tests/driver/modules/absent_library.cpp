// The library a test module depends on; it is built where the loader never looks.

extern "C" int quorvelin_absent_library_answer() {
  return '0';
}

// A module of 2016 linked with a library that is not installed beside it, as a copy taken from
// another machine would be: the loader refuses it before its entry point is looked for.

extern "C" int quorvelin_absent_library_answer();

extern "C" void HHCAL160(char* claim, char*, char*) {
  claim[0] = static_cast<char>(quorvelin_absent_library_answer());
}

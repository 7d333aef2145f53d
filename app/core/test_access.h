#pragma once
// The one door a test has into a class's private steps. A class whose private members a test
// calls names `friend struct testseam::Access<ItsClass>;` once; the test (or a header its area's
// tests share) specializes `testseam::Access` for that class with the calls it makes, so nothing
// else reaches those members and the class's public face stays what its callers use.
namespace testseam {

template <class T> struct Access;

} // namespace testseam

// The asynchronous network and HTTP library, compiled once here rather than in every file
// that uses it.

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>

/*
 * Hashes bytes as they arrive through a libcrypto context, and makes one digest out of the digests
 * of several files. The constructor starts the context, update feeds it and counts the bytes, and
 * hex finishes a copy, so the running digest can go on.
 */
#include "tables/file_digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace quorvelin {

struct Sha256::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available from libcrypto");
}

// Defined here because the unique_ptr can delete a Context only where that type is complete.
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
  EVP_DigestUpdate(context_->md, data, size);
  bytes_ += size;
}

std::string Sha256::hex() const {
  // The context is copied, so that more bytes may follow.
  Context copy;
  EVP_MD_CTX_copy_ex(copy.md, context_->md);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(copy.md, digest, &size);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // The high half of the byte goes first: 0xA7 gives 'a', then '7'.
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0F]);
  }
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  return digest.hex();
}

std::string sources_digest(const std::vector<TableSource>& sources) {
  std::string digests;
  // Each pair of hex digits becomes one byte, "a7" giving 0xA7; a source with an empty digest adds
  // nothing.
  for (const TableSource& source : sources)
    for (std::size_t i = 0; i + 1 < source.sha256.size(); i += 2)
      digests.push_back(static_cast<char>(std::stoi(source.sha256.substr(i, 2), nullptr, 16)));
  return sha256_hex(digests);
}

}  // namespace quorvelin

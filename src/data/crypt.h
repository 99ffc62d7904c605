// The resource cipher: Blowfish-ECB framing with a CRC-16 check and a length byte.
#pragma once

#include <cstdint>
#include <vector>

namespace Crypt {

// One Blowfish key schedule (16 rounds, the published initial values). Inside
// each 8-byte block the two 32-bit halves are taken big-endian on input and
// stored little-endian on output, so a stored block equals standard
// Blowfish-ECB output with the bytes of each half reversed.
//
// Framing of an n-byte payload (T = GetEncryptLength(n) bytes in all): payload,
// CRC-16 of the payload big-endian, zero padding, and n mod 8 in the last byte.
class bf {
public:
    bf();
    virtual ~bf();

    // Standard Blowfish key schedule over len key bytes (1 to 56). Starts
    // again from the initial values, so a bf may be keyed more than once; until
    // it is keyed, the cipher calls give meaningless output.
    void SetKey(const void* key, unsigned len);

    // T for a payload of n bytes: n + 3 rounded up to a multiple of 8; 0 for
    // a negative n or one too large for T to fit in an int.
    static int GetEncryptLength(int n);

    // Frames and enciphers n payload bytes into dst, which must hold
    // GetEncryptLength(n) bytes; outLen receives that length. dst may equal
    // src. When that length is 0 nothing is written.
    void Encrypt(const void* src, int n, void* dst, int& outLen);

    // Deciphers len bytes in place and returns the payload length n (bytes
    // 0..n-1 of buf), 0 when len is 0, or -1 when buf is not a valid frame
    // (length not a multiple of 8, bad length byte, CRC mismatch). A buffer
    // whose length is negative or not a multiple of 8 is left untouched.
    // Never reads or writes outside buf[0..len).
    int Decrypt(void* buf, int len);

    // Enciphers or deciphers the 8-byte blocks of buf in place; len is a
    // multiple of 8 (a trailing partial block is left as it is).
    void EncryptData(void* buf, unsigned len);
    void DecryptData(void* buf, unsigned len);

private:
    void encipherBlock(uint32_t& l, uint32_t& r) const;
    void decipherBlock(uint32_t& l, uint32_t& r) const;
    // The block loop shared by EncryptData and DecryptData; several blocks are
    // in flight at once so their S-box lookups overlap.
    template <bool Decipher>
    void cipherBlocks(unsigned char* p, unsigned long blocks) const;

    uint32_t P_[18];
    uint32_t S_[4][256];
};

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR)
// of n bytes; 0 for n <= 0. The CRC of "123456789" is 0x31C3.
unsigned short Crc16(const unsigned char* data, int n);

// The build's resource key (HOPHOME_RESOURCE_KEY): kResourceKeyLength bytes.
// Never print or log it.
constexpr unsigned kResourceKeyLength = 8;
const unsigned char* ResourceKey();

// n bytes framed and enciphered with the resource key, as a ".cpt" file holds
// them; empty when n is negative or too large to frame. For the tools and
// tests that write resources the way the build does.
std::vector<unsigned char> EncipherResource(const void* data, int n);

// True when the name is longer than four characters and ends exactly in ".cpt".
bool IsCipheredName(const char* name);

// Installs into engine::FileUtils the rule that deciphers every whole-file read
// of a ".cpt" name with the resource key (a failed frame reads as no data).
// The game, the tools and the tests all call this once at start.
void InstallResourceCipher();

}  // namespace Crypt

/*
 * Drives one UART by interrupts, with a ring for each direction between the program and the
 * handler. After com_install, com_tx queues bytes and turns on the transmit interrupt;
 * com_interrupt_driver sends them and stores received bytes for com_rx. The handler shares the
 * rings and their counts, so the program changes them between disable and enable. ExitControl
 * separately holds one clean-up action.
 */
#include "plotline/irqcom.h"

#include <time.h>
#include <unistd.h>

using pc::disable;
using pc::enable;
using pc::inportb;
using pc::outport;
using pc::outportb;

namespace {

constexpr unsigned uart_base[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
// COM1 and COM3 share IRQ 4, COM2 and COM4 share IRQ 3. The vector is 8 plus the level: 8 + 4 =
// 0x0C.
constexpr unsigned char intnums[4] = {0x0C, 0x0B, 0x0C, 0x0B};
constexpr unsigned char i8259levels[4] = {4, 3, 4, 3};
// Indexed by parity mode: no parity goes with 8 data bits, the other modes with 7. The stop bit
// flag 0x04 is clear in each, for com_set_parity to add.
constexpr unsigned char lcr_vals[5] = {0x03, 0x1A, 0x0A, 0x2A, 0x3A};

constexpr unsigned kPicCommand = 0x20, kPicMask = 0x21;
constexpr int kTxSize = 256, kRxSize = 128;

unsigned short uart_data, uart_ier, uart_iir, uart_lcr, uart_mcr, uart_lsr, uart_msr;
unsigned short intnum;
unsigned char i8259bit;
unsigned char old_i8259_mask, old_ier, old_mcr;
pc::InterruptHandler old_vector;

volatile unsigned char tx_queue[kTxSize];
volatile unsigned short tx_in, tx_out;
volatile unsigned char rx_queue[kRxSize];
volatile unsigned short rx_in, rx_out;

void WaitABit() {
  timespec t = {0, 100000};
  nanosleep(&t, nullptr);
}

}  // namespace

extern "C" {

volatile unsigned char com_installed;
volatile short tx_chars, rx_chars;

void com_flush_tx() {
  disable();
  tx_in = 0;
  tx_out = 0;
  tx_chars = 0;
  enable();
}

void com_flush_rx() {
  disable();
  rx_in = 0;
  rx_out = 0;
  rx_chars = 0;
  enable();
}

int com_install(int portnum) {
  if (com_installed) return 3;
  if (portnum < 1 || portnum > 4) return 1;
  uart_data = uart_base[portnum - 1];
  uart_ier = uart_data + 1;
  uart_iir = uart_data + 2;
  uart_lcr = uart_data + 3;
  uart_mcr = uart_data + 4;
  uart_lsr = uart_data + 5;
  uart_msr = uart_data + 6;
  intnum = intnums[portnum - 1];
  i8259bit = 1 << i8259levels[portnum - 1];

  old_ier = inportb(uart_ier);
  outportb(uart_ier, 0);
  // A register that does not read back the 0 just written means that no UART answers here.
  if (inportb(uart_ier) != 0) return 2;

  disable();
  old_i8259_mask = inportb(kPicMask);
  // The IRQ stays masked until the vector and the UART's registers are set, so that the handler is
  // not entered half prepared.
  outportb(kPicMask, old_i8259_mask | i8259bit);
  enable();

  com_flush_tx();
  com_flush_rx();

  old_vector = pc::getvect(intnum);
  pc::setvect(intnum, com_interrupt_driver);
  com_installed = 1;

  outportb(uart_lcr, 0x03);

  disable();
  old_mcr = inportb(uart_mcr);
  // Keeps DTR as found and sets RTS and OUT2, which on a PC lets the UART's interrupt through:
  // 0x04 becomes 0x0A, 0x15 becomes 0x0B.
  outportb(uart_mcr, (old_mcr & 0x01) | 0x0A);
  enable();

  outportb(uart_ier, 0x01);

  disable();
  outportb(kPicMask, inportb(kPicMask) & ~i8259bit);
  enable();
  return 0;
}

void com_deinstall() {
  if (!com_installed) return;
  outportb(uart_mcr, old_mcr);
  outportb(uart_ier, old_ier);
  disable();
  outportb(kPicMask, (inportb(kPicMask) & ~i8259bit) | (old_i8259_mask & i8259bit));
  enable();
  pc::setvect(intnum, old_vector);
  com_installed = 0;
}

unsigned short com_divisor(unsigned short baud) {
  // The divisor must fit 16 bits: 2 gives 57600, but 1 would give 115200.
  if (baud < 2) baud = 2;
  return static_cast<unsigned short>(115200L / baud);
}

void com_set_speed(unsigned short baud) {
  if (!com_installed) return;
  unsigned short divisor = com_divisor(baud);
  disable();
  // While bit 0x80 is set, the data and interrupt enable addresses reach the divisor instead, so
  // the handler must not run until it is cleared.
  outportb(uart_lcr, inportb(uart_lcr) | 0x80);
  outport(uart_data, divisor);
  outportb(uart_lcr, inportb(uart_lcr) & ~0x80);
  enable();
}

void com_set_parity(int mode, int stopbits) {
  if (mode < 0 || mode > 4) mode = COM_NONE;
  disable();
  outportb(uart_lcr, lcr_vals[mode] | (stopbits == 2 ? 0x04 : 0x00));
  enable();
}

void com_raise_dtr() {
  if (!com_installed) return;
  disable();
  outportb(uart_mcr, inportb(uart_mcr) | 0x01);
  enable();
}

void com_lower_dtr() {
  if (!com_installed) return;
  disable();
  outportb(uart_mcr, inportb(uart_mcr) & ~0x01);
  enable();
}

void com_tx(char c) {
  if (!com_installed) return;
  while (tx_chars >= kTxSize) WaitABit();  // the handler drains the ring meanwhile
  disable();
  tx_queue[tx_in] = c;
  tx_in = (tx_in + 1) % kTxSize;
  tx_chars = tx_chars + 1;
  // Starts the handler sending; it turns this interrupt off again once it finds the ring empty.
  outportb(uart_ier, inportb(uart_ier) | 0x02);
  enable();
}

void com_tx_string(const char* s) {
  while (*s) com_tx(*s++);
}

int com_rx() {
  if (!com_installed || rx_chars == 0) return -1;
  disable();
  int c = rx_queue[rx_out];
  rx_out = (rx_out + 1) % kRxSize;
  rx_chars = rx_chars - 1;
  enable();
  return c;
}

int com_tx_ready() { return !com_installed || tx_chars < kTxSize; }
int com_tx_empty() { return !com_installed || tx_chars == 0; }
int com_rx_empty() { return !com_installed || rx_chars == 0; }

int com_carrier() { return com_installed && (inportb(uart_msr) & 0x80) ? 1 : 0; }

// Dispatches on bits 1-2 of the identification only, so that a 16550 whose FIFOs
// another program left on (bits 6-7 set, 0x0C for a receive time-out) is served
// instead of looping.
void com_interrupt_driver() {
  // Serves until nothing is pending, as the 8259's edge-triggered input would not signal again for
  // a request left standing.
  for (;;) {
    unsigned char id = inportb(uart_iir);
    if (id & 0x01) break;
    switch (id & 0x06) {
      case 0x00:
        inportb(uart_msr);
        break;
      case 0x02:
        if (tx_chars <= 0) {
          outportb(uart_ier, inportb(uart_ier) & ~0x02);
        } else if (inportb(uart_lsr) & 0x20) {
          outportb(uart_data, tx_queue[tx_out]);
          tx_out = (tx_out + 1) % kTxSize;
          tx_chars = tx_chars - 1;
        }
        break;
      case 0x04: {
        // Read even when the ring is full, since the read is what ends the request; the byte is
        // then dropped.
        unsigned char c = inportb(uart_data);
        if (rx_chars < kRxSize) {
          rx_queue[rx_in] = c;
          rx_in = (rx_in + 1) % kRxSize;
          rx_chars = rx_chars + 1;
        }
        break;
      }
      case 0x06:
        inportb(uart_lsr);
        break;
    }
  }
  outportb(kPicCommand, 0x20);
}

}  // extern "C"

void ExitControl::Finish() {
  void (*action)() = func;
  if (!action) return;
  char text[48] = "Special controls cleaned (";
  // The length of the opening text. The number has at most five digits, so the buffer holds the
  // whole line without stdio, which a signal handler may not use.
  int n = 26;
  unsigned v = static_cast<unsigned short>(k);
  char digits[8];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (d) text[n++] = digits[--d];
  text[n++] = ')';
  text[n++] = '\n';
  ssize_t ignored = write(2, text, n);
  (void)ignored;
  k = k + 1;
  action();
  Clean();
}

ExitControl EControl;

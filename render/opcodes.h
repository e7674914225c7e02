// Command bytes of the native binary form and the fixed escape strings the
// command forms share.
#pragma once

// Binary opcodes.
#define OP_LINETYPE 0x05     // line type
#define OP_LINEPITCH 0x06    // line pattern length
#define OP_PEN_SELECT 0x07   // pen select
#define OP_WINDOW_LOW 0x09   // lower-left window corner
#define OP_WINDOW_HIGH 0x0A  // upper-right window corner
#define OP_PAGE_LAYOUT 0x0B  // page layout
#define OP_COPIES 0x0C       // copy count
#define OP_FEED 0x0D         // feed / page end
#define OP_DRAW 0x20         // draw, opcode base
#define OP_MOVE 0x40         // move, opcode base
#define OP_MOVE_ORIGIN 0x40  // move to (0, 0)
#define OP_AREA 0x6F         // area commands
#define OP_CLIP_REGION 0x7F  // clip region

// Escapes around HP-GL/2 and PJL.
#define UEL "\x1B%-12345X"   // universal exit language
#define ESC_HPGL2 "\x1B%0B"  // enter HP-GL/2 from PJL

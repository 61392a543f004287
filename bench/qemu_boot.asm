; A boot sector that runs a DOS .COM program under a PC emulator without
; DOS, for the runner's benchmark: it loads the program from the sectors
; after it to 1000:0100, lays out a program segment prefix, and serves the
; console functions the programs use. INT 21h 02h, 09h and 40h write to the
; debug console port E9h; 4Ch, INT 20h and a return to offset 0 write the
; exit code to the exit port F4h. The benchmark stores the program's sector
; count in the word before the boot signature.
bits 16
org 7C00h

kProgramSegment equ 1000h
kDebugPort      equ 0E9h
kExitPort       equ 0F4h

start:
  cli
  xor ax, ax
  mov ds, ax
  mov ss, ax
  mov sp, 7C00h
  mov [drive], dl
  mov word [21h * 4], int21
  mov word [21h * 4 + 2], 0
  mov word [20h * 4], int20
  mov word [20h * 4 + 2], 0
  sti
  mov cx, [sectors]
read:
  mov ax, cx
  cmp ax, 64
  jbe .count
  mov ax, 64
.count:
  mov [dap_count], ax
  push ax
  push cx
  mov si, dap
  mov ah, 42h
  mov dl, [drive]
  int 13h
  pop cx
  pop ax
  jc failed
  sub cx, ax
  add [dap_lba], ax
  shl ax, 5                ; 512-byte sectors in paragraphs
  add [dap_segment], ax
  test cx, cx
  jnz read
  ; The program segment prefix: INT 20h at 0, an empty command tail.
  mov ax, kProgramSegment
  mov es, ax
  mov word [es:0], 20CDh
  mov word [es:2], 0A000h
  mov byte [es:80h], 0
  mov byte [es:81h], 0Dh
  mov ds, ax
  cli
  mov ss, ax
  mov sp, 0FFFEh
  sti
  mov word [ss:0FFFEh], 0
  jmp kProgramSegment:0100h
failed:
  mov al, 0FFh
  out kExitPort, al
  hlt

int20:
  xor al, al
  jmp exit
int21:
  cmp ah, 02h
  je put_char
  cmp ah, 09h
  je put_dollar_string
  cmp ah, 40h
  je write_handle
  cmp ah, 4Ch
  je exit
  stc
  retf 2
exit:
  out kExitPort, al
  hlt
  jmp exit
put_char:
  mov al, dl
  out kDebugPort, al
  iret
put_dollar_string:
  push si
  mov si, dx
.next:
  lodsb
  cmp al, '$'
  je .done
  out kDebugPort, al
  jmp .next
.done:
  pop si
  iret
write_handle:
  push si
  push cx
  mov si, dx
  jcxz .done
.next:
  lodsb
  out kDebugPort, al
  loop .next
.done:
  pop cx
  pop si
  mov ax, cx
  clc
  retf 2

drive: db 0
dap:
  db 16, 0
dap_count: dw 0
  dw 0
dap_segment: dw kProgramSegment + 10h
dap_lba: dd 1, 0

  times 508 - ($ - $$) db 0
sectors: dw 0
  dw 0AA55h

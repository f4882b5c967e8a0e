; The Windows installer: the four programs, the music and the README into
; Program Files\KESTREL, Start-menu shortcuts for the game and the lab, and
; an uninstaller, registered with Windows, that removes all of it. /S
; installs and uninstalls without a window.
;
; makensis -DVERSION=0.1.0 -DFILES=folder -DICON=kestrel.ico -DOUTFILE=setup.exe kestrel.nsi
; (FILES: the folder that holds the programs, bgm.mp3 and README.txt)

; A 64-bit installer for 64-bit programs (and Wine without its 32-bit part
; runs it).
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "KESTREL"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KESTREL"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PRODUCT}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Every file it installs, once: the uninstaller removes this list.
!macro KESTREL_FILES action
  ${action} "kestrel.exe"
  ${action} "kestrel-lab.exe"
  ${action} "kestrel-trace.exe"
  ${action} "kestrel-route.exe"
  ${action} "bgm.mp3"
  ${action} "README.txt"
!macroend
!macro INSTALL_FILE name
  File "${FILES}/${name}"
!macroend
!macro REMOVE_FILE name
  Delete "$INSTDIR\${name}"
!macroend

Section "KESTREL"
  SetOutPath "$INSTDIR"
  !insertmacro KESTREL_FILES "!insertmacro INSTALL_FILE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The lab writes its recovery files and saves into the folder it starts
  ; in, which Program Files is not for a user: its shortcut starts it in
  ; the Documents folder of the user who installs.
  SetShellVarContext current
  StrCpy $0 "$DOCUMENTS"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\KESTREL.lnk" "$INSTDIR\kestrel.exe" "" \
    "$INSTDIR\kestrel.exe" 0 SW_SHOWNORMAL "" "Play the movement test"
  SetOutPath "$0"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\KESTREL movement lab.lnk" "$INSTDIR\kestrel-lab.exe" \
    "" "$INSTDIR\kestrel-lab.exe" 0 SW_SHOWNORMAL "" "Record, replay and tune the movement"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro KESTREL_FILES "!insertmacro REMOVE_FILE"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: what the user put there stays.
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\KESTREL.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\KESTREL movement lab.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
